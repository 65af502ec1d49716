/*
 * Fronts a Bullet body with a component: settings live in fields here, while the Bullet object,
 * its world and the stored velocities sit in the BodyState shared with PhysicsWorld. OnEnable
 * hands the body to the world; OnDisable or the destructor takes it out. Changes to mass,
 * kinematic mode or centre of mass only mark the body dirty, so pose reads and forces call Flush
 * before they touch the Bullet object. Without one, velocities are kept in BodyState and forces
 * are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsState.h"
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

// The state exists for the component's whole life, so the methods use state_ without a null check.
Rigidbody::Rigidbody() : state_(std::make_unique<BodyState>()) {}

// Covers a body destroyed while still in a world. RemoveBody can still use state_, as members are
// freed only after this.
Rigidbody::~Rigidbody() {
    if (state_->world) state_->world->RemoveBody(this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Current().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (state_->world) state_->world->RemoveBody(this);
}

void Rigidbody::SetMass(float mass) {
    // The floor keeps the mass above zero: SetMass(0) stores 1e-7.
    mass_ = std::max(mass, 1e-7f);
    if (state_->world) state_->world->MarkBodyDirty(this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    if (state_->world) state_->world->MarkBodyDirty(this);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (!state_->body) return;
    // A factor of 0 makes Bullet ignore later torques but leaves the present spin alone, so that
    // is cleared separately.
    state_->body->setAngularFactor(freeze ? 0.0f : 1.0f);
    if (freeze) state_->body->setAngularVelocity(btVector3(0, 0, 0));
    WakeUp();
}

// A centre set by hand wins. Otherwise the world's offset is returned, flushed first so pending
// changes count; outside a world it is zero.
Vector3 Rigidbody::centerOfMass() const {
    if (state_->centerOfMassSet) return state_->centerOfMass;
    if (state_->world) {
        state_->world->Flush();
        return state_->comOffset;
    }
    return Vector3::zero();
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    state_->centerOfMassSet = true;
    state_->centerOfMass = local;
    if (state_->world) state_->world->MarkBodyDirty(this);
}

void Rigidbody::ResetCenterOfMass() {
    state_->centerOfMassSet = false;
    if (state_->world) state_->world->MarkBodyDirty(this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (state_->world) {
        state_->world->Flush();
        return FromBt(state_->body->getCenterOfMassPosition());
    }
    return transform()->TransformPoint(centerOfMass());
}

Vector3 Rigidbody::velocity() const {
    if (!state_->body) return state_->velocity;
    return isKinematic_ ? state_->kinematicVelocity : FromBt(state_->body->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    state_->velocity = velocity;
    if (!state_->body || isKinematic_) return;
    state_->body->setLinearVelocity(ToBt(velocity));
    WakeUp();
}

Vector3 Rigidbody::angularVelocity() const {
    if (!state_->body) return state_->angularVelocity;
    return FromBt(state_->body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vector3& angularVelocity) {
    state_->angularVelocity = freezeRotation_ ? Vector3::zero() : angularVelocity;
    if (!state_->body || isKinematic_) return;
    state_->body->setAngularVelocity(ToBt(state_->angularVelocity));
    WakeUp();
}

Vector3 Rigidbody::position() const {
    if (!state_->world) return transform()->position();
    state_->world->Flush();
    const btTransform& t = state_->body->getCenterOfMassTransform();
    // Bullet's origin is the centre of mass, so the rotated offset comes off to reach the object's
    // origin: centre (0, 10, 0), offset (0, 1, 0) and no rotation give (0, 9, 0).
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * state_->comOffset;
}

Quaternion Rigidbody::rotation() const {
    if (!state_->world) return transform()->rotation();
    state_->world->Flush();
    return FromBt(state_->body->getCenterOfMassTransform().getRotation());
}

// Force and Acceleration add to what Bullet integrates over the step; the other two change the
// velocity now. With mass 2, a vector of length 3 is a force of 6 as Acceleration, a speed change
// of 1.5 as Impulse and of 3 as VelocityChange.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!state_->body || isKinematic_) return;
    state_->world->Flush();
    WakeUp();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            state_->body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            state_->body->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            state_->body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            state_->body->setLinearVelocity(state_->body->getLinearVelocity() + f);
            break;
    }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!state_->body || isKinematic_ || freezeRotation_) return;
    state_->world->Flush();
    WakeUp();
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            state_->body->applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // An angular acceleration wants the torque I·α of the body's current world inertia.
            const btMatrix3x3& inv = state_->body->getInvInertiaTensorWorld();
            // An inverse inertia of 0.5 about the axis and 3 rad/s² give a torque of 6. A zero
            // determinant, as with an axis of infinite inertia, has no inverse, so nothing is
            // applied.
            if (inv.determinant() != 0) state_->body->applyTorque(inv.inverse() * t);
            break;
        }
        case ForceMode::Impulse:
            state_->body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            state_->body->setAngularVelocity(state_->body->getAngularVelocity() + t);
            break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!state_->body || isKinematic_) return;
    state_->world->Flush();
    WakeUp();
    const btVector3 f = ToBt(force);
    // The arm runs from the centre of mass, so an off-centre push also turns the body, unless
    // SetFreezeRotation has zeroed its angular factor.
    const btVector3 rel = ToBt(worldPoint) - state_->body->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            state_->body->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            state_->body->applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            state_->body->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            state_->body->applyImpulse(f * mass_, rel);
            break;
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // Velocity plus spin × arm: a spin of (0, 2, 0) adds (0, 0, -2) at arm (1, 0, 0). The arm
    // starts at the transform here, but at the centre of mass once a Bullet body exists.
    if (!state_->body)
        return state_->velocity +
               Vector3::Cross(state_->angularVelocity, worldPoint - transform()->position());
    if (isKinematic_) return state_->kinematicVelocity;
    state_->world->Flush();
    return FromBt(
        state_->body->getVelocityInLocalPoint(ToBt(worldPoint) - state_->body->getCenterOfMassPosition()));
}

// Only records the target and wakes the body; the pose is untouched here, and a later call
// replaces the recorded target.
void Rigidbody::MovePosition(const Vector3& position) {
    state_->hasMove = true;
    state_->movePosition = position;
    WakeUp();
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    state_->hasRotate = true;
    state_->moveRotation = rotation.normalized();
    WakeUp();
}

void Rigidbody::Sleep() {
    if (!state_->body) return;
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    // Forced, because setActivationState would leave a body in DISABLE_DEACTIVATION as it is.
    state_->body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (state_->body) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return state_->body && state_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace Engine
