#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(BoxCollider, "BoxCollider");

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
    ReflectCollider(r);
    r.Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
}

void BoxCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vector3& scale, bool) {
    btVector3 half(std::fabs(size_.x * scale.x) * 0.5f, std::fabs(size_.y * scale.y) * 0.5f,
                   std::fabs(size_.z * scale.z) * 0.5f);
    // Bullet keeps its margin inside the box; a thin box needs a thinner margin to keep its true size.
    const btScalar margin = std::min<btScalar>(0.04f, 0.2f * half[half.minAxis()]);
    auto shape = std::make_unique<btBoxShape>(half);
    shape->setMargin(margin);
    return shape;
}

}  // namespace Engine
