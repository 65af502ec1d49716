#pragma once
#include <memory>

#include "engine/canvas/CanvasTexture.h"
#include "engine/canvas/UIMaterial.h"
#include "engine/canvas/VertexHelper.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace Engine {

class Canvas;
class RectTransform;

// Something the canvas draws: a mesh in the node's rectangle, a texture and a material. The mesh is built by
// OnPopulateMesh (override it for a custom mesh) and kept until the graphic is marked dirty or its rectangle
// changes size. Colour goes into the vertices (8 bits per channel, rounded to nearest, ties to even); the
// tint that selectables and toggles fade to, and the alpha of canvas groups above, multiply at draw time.
class Graphic : public Behaviour {
public:
    const char* TypeName() const override { return "Graphic"; }

    Color color() const { return color_; }
    void SetColor(Color c);
    const UIMaterial* material() const { return material_ ? material_ : UIMaterial::Default(); }
    void SetMaterial(const UIMaterial* material) { material_ = material; }
    // The texture the mesh samples; plain white unless a subclass has one.
    virtual std::shared_ptr<CanvasTexture> mainTexture() const { return CanvasTexture::White(); }

    // Pointers hit this graphic only when set.
    bool raycastTarget = true;
    // Masks above clip this graphic only when set.
    bool maskable = true;

    void SetVerticesDirty() { verticesDirty_ = true; }
    // The graphic's preferred size changed: layout groups and fitters above run again.
    void SetLayoutDirty();
    void SetAllDirty();

    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this node.
    Canvas* canvas() const;

    // The mesh in local space, rebuilt first if anything changed.
    const VertexHelper& mesh();

    Color tintColor() const { return tint_; }
    void CrossFadeColor(Color target);
    void CrossFadeAlpha(float alpha);

    // Whether a screen point hits this graphic's shape (its rectangle by default).
    virtual bool Raycast(Vector2 screenPoint) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void OnPopulateMesh(VertexHelper& vh);
    // Lets a subclass ask for a rebuild for reasons of its own (text at a new pixel size).
    virtual bool GeometryStale() const { return false; }

    // The Graphic fields, for the Reflect of each concrete graphic.
    template <class T>
    static void ReflectGraphic(Reflector<T>& r) {
        r.template Property<Color>(
             "color", [](const T& g) { return g.color(); }, [](T& g, Color c) { g.SetColor(c); })
            .template Property<const UIMaterial*>(
                "material", [](const T& g) { return g.material_; },
                [](T& g, const UIMaterial* m) { g.SetMaterial(m); })
            .template Property<bool>(
                "raycastTarget", [](const T& g) { return g.raycastTarget; },
                [](T& g, bool v) { g.raycastTarget = v; })
            .template Property<bool>(
                "maskable", [](const T& g) { return g.maskable; }, [](T& g, bool v) { g.maskable = v; });
    }

private:
    Color color_ = Color::white();
    const UIMaterial* material_ = nullptr;
    Color tint_ = Color::white();
    VertexHelper mesh_;
    bool verticesDirty_ = true;
    Rect builtRect_;
};

}  // namespace Engine
