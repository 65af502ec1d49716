/*
 * Supplies what the renderer needs to draw one object: its mesh filter, world bounds and final
 * colour. It registers with the render system while enabled, and the destructor unregisters once
 * more in case OnDisable did not run.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

MeshRenderer::~MeshRenderer() {
    if (RenderSystem* rs = RenderSystem::Find()) rs->Unregister(this);
}

MeshFilter* MeshRenderer::filter() const {
    if (MeshFilter* f = filter_.Get()) return f;
    // Nothing usable is cached, so the object is searched again on each call until a filter turns
    // up; one added later is still found.
    filter_.Reset(gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr);
    return filter_.Get();
}

Bounds MeshRenderer::bounds() const {
    MeshFilter* f = filter();
    // Without a mesh the bounds shrink to a point at the object's position.
    if (!f || !f->mesh) return Bounds(transform()->position(), Vector3::zero());
    return TransformBounds(f->mesh->bounds(), transform()->localToWorldMatrix());
}

Color MeshRenderer::DrawColor() const {
    // "Color_Param" and "_BaseColor" both tint the authored colour.
    static const int baseColorId = MaterialPropertyBlock::PropertyToID("_BaseColor");
    Color color = material.color;
    Color tint;
    if (propertyBlock_.TryGetColor(MaterialPropertyBlock::ColorId(), tint)) color = color * tint;
    if (propertyBlock_.TryGetColor(baseColorId, tint)) color = color * tint;
    return color;
}

void MeshRenderer::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(this);
}

void MeshRenderer::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Find()) rs->Unregister(this);
}

// Gives an axis-aligned box around the transformed one. Absolute values keep the extents positive
// under mirroring and cover every corner: a unit box turned 45 degrees about Y gets 0.354 + 0.354,
// about 0.707, along X. Translation moves only the centre.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    Bounds out;
    out.center = m.MultiplyPoint3x4(local.center);
    for (int row = 0; row < 3; ++row)
        out.extents[row] = std::fabs(m(row, 0)) * local.extents.x + std::fabs(m(row, 1)) * local.extents.y +
                           std::fabs(m(row, 2)) * local.extents.z;
    return out;
}

TOLVARAN_COMPONENT(MeshRenderer, "MeshRenderer");

}  // namespace Engine
