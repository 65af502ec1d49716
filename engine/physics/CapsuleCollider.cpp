/*
 * Builds a Bullet capsule from a radius, a full length and an axis. Each setter stores its value
 * and calls ShapeChanged, which marks the shape dirty if the collider is in a world. CreateShape
 * turns the fields and the given scale into a new shape.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(CapsuleCollider, "CapsuleCollider");

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
    ReflectCollider(r);
    r.Field("center", &CapsuleCollider::center_)
        .Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vector3& scale, bool) {
    // Reflect exposes the field itself, past SetDirection's clamp, so the index into s is bounded
    // again here.
    const int axis = std::clamp(direction_, 0, 2);
    const float s[3] = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    // A capsule's section stays round, so the larger cross-axis scale wins. Radius 0.5, height 2
    // and scale (2, 3, 1) along Y give radius 0.5 * 2 = 1 and a centre distance of 2 * 3 - 2 = 4.
    const float radius = std::fabs(radius_) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // Bullet measures the distance between the two cap centres; a capsule shorter than its caps is a sphere.
    const float between = std::max(0.0f, std::fabs(height_) * s[axis] - 2.0f * radius);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, between);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, between);
    return std::make_unique<btCapsuleShape>(radius, between);
}

}  // namespace Engine
