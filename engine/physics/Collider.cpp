#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

Collider::Collider() = default;

Collider::~Collider() {
    // Normally OnDisable has already left the world; a half-destroyed collider must not reach any callback.
    if (world_) world_->RemoveCollider(this, false);
}

void Collider::OnEnable() {
    PhysicsWorld::Current().AddCollider(this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(this, true);
}

void Collider::SetIsTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
    material_ = material;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (world_) world_->MarkShapeDirty(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (world_) world_->Flush();
    return owner_;
}

Bounds Collider::bounds() const {
    if (!world_) return Bounds(transform()->position(), Vector3::zero());
    return world_->BoundsOf(this);
}

}  // namespace Engine
