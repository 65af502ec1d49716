/*
 * Holds a wheel's settings and reports its state, while the physics world does the simulation and
 * writes the results to the shared WheelState. Enabling adds the wheel to the world and disabling
 * removes it; the getters turn the stored extension and spin into a pose and rpm.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

TOLVARAN_COMPONENT(WheelCollider, "WheelCollider");

void WheelCollider::Reflect(Reflector<WheelCollider>& r) {
    r.Field("radius", &WheelCollider::radius)
        .Field("mass", &WheelCollider::mass)
        .Field("center", &WheelCollider::center)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
}

WheelCollider::WheelCollider() : state_(std::make_unique<WheelState>()) {}
WheelCollider::~WheelCollider() = default;

bool WheelCollider::isGrounded() const {
    return state_->grounded;
}

void WheelCollider::OnEnable() {
    PhysicsWorld::Current().AddWheel(this);
}

void WheelCollider::OnDisable() {
    if (state_->world) state_->world->RemoveWheel(this);
    // Cleared here because no step updates a removed wheel, and isGrounded would keep reporting
    // the last contact.
    state_->grounded = false;
    state_->load = 0.0f;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    if (state_->world) state_->world->Flush();
    return state_->body;
}

// From radians per second: 10 rad/s is about 95.5 rpm.
float WheelCollider::rpm() const {
    return state_->spinVelocity * 60.0f / (2.0f * Mathf::PI);
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform* t = transform();
    const float travel = std::max(0.0f, suspensionDistance);
    float extension = travel;
    // With a travel of 0.3 and targetPosition 0.5, a wheel outside a world sits 0.15 below its
    // suspension top. An airborne one keeps the full 0.3.
    if (!state_->world)
        extension = travel * (1.0f - Mathf::Clamp01(suspensionSpring.targetPosition));
    else if (state_->grounded)
        extension = state_->extension;
    const Quaternion rot = t->rotation();
    position = t->TransformPoint(center) - rot * Vector3::up() * extension;
    rotation = rot * Quaternion::AngleAxis(steerAngle, Vector3::up()) *
               Quaternion::AngleAxis(state_->spinAngle, Vector3::right());
}

}  // namespace Engine
