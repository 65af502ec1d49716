#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

// The rectangle of a UI node, laid out against its parent's rectangle.
//
// Every GameObject already has a Transform (made by GameObject::Create), so this is a companion component
// rather than a Transform subclass: it stores anchors, pivot, anchored position and size delta, and writes
// the resulting local position into the object's Transform whenever any of them (or the parent's rectangle)
// changes. The Transform stays the one source of world placement, so transform()->position() is the pivot in
// canvas space (screen pixels, y up, origin bottom left), rotation and scale work as everywhere else, and z
// is the Transform's local z, which is kept untouched. Code that moves the Transform directly (SetPosition
// from a world-to-screen point, SetParent) is picked up: the anchored position is derived back from the new
// local position.
class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    const char* TypeName() const override { return "RectTransform"; }
    static void Reflect(Reflector<RectTransform>& r);

    // The object's RectTransform, added when it has none.
    static RectTransform* Of(GameObject* go);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    // x, y anchored; z is the Transform's local z.
    Vector3 anchoredPosition3D() const;
    // Corners relative to the anchors: offsetMin for the lower left, offsetMax for the upper right.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetAnchoredPosition3D(Vector3 v);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Makes the size along one axis `size`, whatever the anchors are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge and places the rectangle `inset` from it with the given size (layout groups
    // use it).
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // In local space: x, y is the lower-left corner relative to the pivot.
    Rect rect() const;
    // Bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(Vector3 corners[4]) const;
    // The same corners in canvas space.
    void GetWorldCorners(Vector3 corners[4]) const;

    // The RectTransform of the parent object, if it has one.
    RectTransform* parentRect() const;

    // Re-applies the anchored position against the parent's current rectangle, for this node and everything
    // below.
    void ApplyLayoutToSubtree();

    // Bumped by every change that can alter a rectangle size or a layout's input; rect caches and the layout
    // pass compare against it.
    static uint64_t layoutVersion();
    static void BumpLayoutVersion();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector2 AnchorReference() const;
    void Sync() const;
    void ApplyPosition() const;
    void RectChanged();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 anchoredPosition_;
    // An anchored position given before the component was attached (from data) wins over the Transform's.
    bool anchoredGiven_ = false;

    // What this component last wrote into the Transform, to notice when someone else moved it.
    mutable bool initialised_ = false;
    mutable uint32_t appliedChange_ = 0;
    mutable Vector3 appliedLocal_;
    mutable Vector2 appliedReference_;
    mutable const RectTransform* appliedParent_ = nullptr;

    mutable Rect cachedRect_;
    mutable uint64_t cachedVersion_ = 0;
};

}  // namespace Engine
