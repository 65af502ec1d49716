/*
 * Box collider that keeps a centre and a size; each setter stores its value before signalling a
 * shape change.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
public:
    const char* TypeName() const override { return "BoxCollider"; }

    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& center);
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& size);

    static void Reflect(Reflector<BoxCollider>& r);

protected:
    // Uses absolute scaled sizes, so negative scale is harmless to the extents; forDynamicBody is
    // ignored.
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool forDynamicBody) override;
    Vector3 ShapeCenter() const override { return center_; }

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one();
};

}  // namespace Engine
