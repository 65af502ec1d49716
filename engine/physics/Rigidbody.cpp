#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

using namespace BulletConvert;

TOLVARAN_COMPONENT(Rigidbody, "Rigidbody");

void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
    r.Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("freezeRotation", &Rigidbody::freezeRotation_);
}

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Current().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody::Wake() {
    if (body_) body_->activate(true);
}

void Rigidbody::SetMass(float mass) {
    mass_ = std::max(mass, 1e-7f);
    if (world_) world_->MarkBodyDirty(this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    if (world_) world_->MarkBodyDirty(this);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (!body_) return;
    body_->setAngularFactor(freeze ? 0.0f : 1.0f);
    if (freeze) body_->setAngularVelocity(btVector3(0, 0, 0));
    Wake();
}

Vector3 Rigidbody::centerOfMass() const {
    if (centerOfMassSet_) return centerOfMass_;
    if (world_) {
        world_->Flush();
        return comOffset_;
    }
    return Vector3::zero();
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    centerOfMassSet_ = true;
    centerOfMass_ = local;
    if (world_) world_->MarkBodyDirty(this);
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMassSet_ = false;
    if (world_) world_->MarkBodyDirty(this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (world_) {
        world_->Flush();
        return FromBt(body_->getCenterOfMassPosition());
    }
    return transform()->TransformPoint(centerOfMass());
}

Vector3 Rigidbody::velocity() const {
    if (!body_) return velocity_;
    return isKinematic_ ? kinematicVelocity_ : FromBt(body_->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    velocity_ = velocity;
    if (!body_ || isKinematic_) return;
    body_->setLinearVelocity(ToBt(velocity));
    Wake();
}

Vector3 Rigidbody::angularVelocity() const {
    if (!body_) return angularVelocity_;
    return FromBt(body_->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vector3& angularVelocity) {
    angularVelocity_ = freezeRotation_ ? Vector3::zero() : angularVelocity;
    if (!body_ || isKinematic_) return;
    body_->setAngularVelocity(ToBt(angularVelocity_));
    Wake();
}

Vector3 Rigidbody::position() const {
    if (!world_) return transform()->position();
    world_->Flush();
    const btTransform& t = body_->getCenterOfMassTransform();
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * comOffset_;
}

Quaternion Rigidbody::rotation() const {
    if (!world_) return transform()->rotation();
    world_->Flush();
    return FromBt(body_->getCenterOfMassTransform().getRotation());
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!body_ || isKinematic_) return;
    world_->Flush();
    Wake();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            body_->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + f);
            break;
    }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!body_ || isKinematic_ || freezeRotation_) return;
    world_->Flush();
    Wake();
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // An angular acceleration wants the torque I·α of the body's current world inertia.
            const btMatrix3x3& inv = body_->getInvInertiaTensorWorld();
            if (inv.determinant() != 0) body_->applyTorque(inv.inverse() * t);
            break;
        }
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body_->setAngularVelocity(body_->getAngularVelocity() + t);
            break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!body_ || isKinematic_) return;
    world_->Flush();
    Wake();
    const btVector3 f = ToBt(force);
    const btVector3 rel = ToBt(worldPoint) - body_->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body_->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            body_->applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            body_->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            body_->applyImpulse(f * mass_, rel);
            break;
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    if (!body_) return velocity_ + Vector3::Cross(angularVelocity_, worldPoint - transform()->position());
    if (isKinematic_) return kinematicVelocity_;
    world_->Flush();
    return FromBt(body_->getVelocityInLocalPoint(ToBt(worldPoint) - body_->getCenterOfMassPosition()));
}

void Rigidbody::MovePosition(const Vector3& position) {
    hasMove_ = true;
    movePosition_ = position;
    Wake();
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    hasRotate_ = true;
    moveRotation_ = rotation.normalized();
    Wake();
}

void Rigidbody::Sleep() {
    if (!body_) return;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    Wake();
}

bool Rigidbody::IsSleeping() const {
    return body_ && body_->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace Engine
