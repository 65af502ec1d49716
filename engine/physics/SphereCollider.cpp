/*
 * Builds a Bullet sphere from a radius and the object's scale; the setters report each change
 * through ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(SphereCollider, "SphereCollider");

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
    ReflectCollider(r);
    r.Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
}

void SphereCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vector3& scale, bool) {
    // A sphere cannot stretch, so the largest absolute axis scale counts: scale (1, -3, 2) with
    // radius 0.5 gives 1.5.
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::make_unique<btSphereShape>(std::fabs(radius_) * s);
}

}  // namespace Engine
