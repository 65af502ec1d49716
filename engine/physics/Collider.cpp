/*
 * Ties a collider to the physics world: enabling adds it, disabling or destruction removes it, and
 * a changed parameter marks its shape dirty. Apart from OnEnable, the methods reach the world
 * through state_->world and do without it when that is null.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

Collider::Collider() : state_(std::make_unique<ColliderState>()) {}

Collider::~Collider() {
    // Normally OnDisable has already left the world; a half-destroyed collider must not reach any callback.
    if (state_->world) state_->world->RemoveCollider(this, false);
}

void Collider::OnEnable() {
    PhysicsWorld::Current().AddCollider(this);
}

void Collider::OnDisable() {
    if (state_->world) state_->world->RemoveCollider(this, true);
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
    if (state_->world) state_->world->MarkShapeDirty(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The order matters: owner is read after Flush, so a change Flush makes to it is already in
    // the answer.
    if (state_->world) state_->world->Flush();
    return state_->owner;
}

Bounds Collider::bounds() const {
    if (!state_->world) return Bounds(transform()->position(), Vector3::zero());
    return state_->world->BoundsOf(this);
}

}  // namespace Engine
