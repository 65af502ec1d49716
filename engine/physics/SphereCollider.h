/*
 * Gives the collider base a sphere: a local centre and an unscaled radius, which reach it through
 * two protected overrides.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
public:
    const char* TypeName() const override { return "SphereCollider"; }

    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& center);
    float radius() const { return radius_; }
    void SetRadius(float radius);

    static void Reflect(Reflector<SphereCollider>& r);

protected:
    // The caller owns the new shape. Scale goes into its radius, not into radius_.
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool forDynamicBody) override;
    Vector3 ShapeCenter() const override { return center_; }

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace Engine
