#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Reflect.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace Engine {

class MeshFilter;

// Draws the mesh of the MeshFilter on the same object with its material, for every camera whose culling mask
// holds the object's layer.
class MeshRenderer : public Behaviour {
public:
    const char* TypeName() const override { return "MeshRenderer"; }
    ~MeshRenderer() override;

    Material material;

    MeshFilter* filter() const;
    // The world-space box around the mesh; empty (zero size at the object's position) without a mesh.
    Bounds bounds() const;

    // Values drawn on top of the material for this renderer only (copied in; an empty block clears them).
    void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = propertyBlock_; }
    bool HasPropertyBlock() const { return !propertyBlock_.isEmpty(); }
    // The colour the renderer draws: the material colour times the block's "Color_Param" tint, if any. It is
    // drawn per instance, so renderers that differ only in colour (set either way) still share one batch.
    Color DrawColor() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector<MeshRenderer>& r) { r.Field("material", &MeshRenderer::material); }

private:
    friend class RenderSystem;
    mutable Handle<MeshFilter> filter_;
    MaterialPropertyBlock propertyBlock_;
    int registryIndex_ = -1;
};

// The world-space box around a local box carried by `localToWorld`.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& localToWorld);

}  // namespace Engine
