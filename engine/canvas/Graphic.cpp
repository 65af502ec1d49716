/*
 * Keeps a cached mesh and rebuilds it lazily: changes raise a flag, and the next mesh() call
 * checks that flag, the rectangle and GeometryStale() before it has OnPopulateMesh fill the mesh
 * again. Layout changes bump a version on RectTransform instead of notifying a group directly. The
 * tint is stored apart from the vertex colour, so fading does not dirty the mesh.
 */
#include "engine/canvas/Graphic.h"

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/core/GameObject.h"

namespace Engine {

void Graphic::SetColor(Color c) {
    if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
    color_ = c;
    SetVerticesDirty();
}

void Graphic::SetLayoutDirty() {
    RectTransform::BumpLayoutVersion();
}

void Graphic::SetAllDirty() {
    SetVerticesDirty();
    SetLayoutDirty();
}

RectTransform* Graphic::rectTransform() const {
    return RectTransform::Of(gameObject());
}

Canvas* Graphic::canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

const VertexHelper& Graphic::mesh() {
    const Rect r = rectTransform()->rect();
    if (verticesDirty_ || r != builtRect_ || GeometryStale()) {
        mesh_.Clear();
        builtRect_ = r;
        // Cleared before populating, so an override that marks the graphic dirty while it builds
        // gets another rebuild on the next call.
        verticesDirty_ = false;
        OnPopulateMesh(mesh_);
    }
    return mesh_;
}

void Graphic::CrossFadeColor(Color target) {
    tint_ = target;
}

void Graphic::CrossFadeAlpha(float alpha) {
    tint_.a = alpha;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint);
}

void Graphic::OnEnable() {
    SetAllDirty();
}
void Graphic::OnDisable() {
    // The mesh can stay as it is, because OnEnable marks it dirty again.
    SetLayoutDirty();
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = rectTransform()->rect();
    const Color32 c(color_);
    vh.AddVert({r.xMin(), r.yMin(), 0.0f}, c, {0.0f, 0.0f});
    vh.AddVert({r.xMin(), r.yMax(), 0.0f}, c, {0.0f, 1.0f});
    vh.AddVert({r.xMax(), r.yMax(), 0.0f}, c, {1.0f, 1.0f});
    vh.AddVert({r.xMax(), r.yMin(), 0.0f}, c, {1.0f, 0.0f});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

}  // namespace Engine
