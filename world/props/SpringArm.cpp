/*
 * Holds the first child behind the pivot on the arm's backward axis. Awake records that child and
 * its starting distance; LateUpdate then turns the arm, measures the free length with a sphere
 * cast and moves the child part of the way to the resulting point. The free length is handed on
 * through a member that ArmDistance limits and TargetPosition turns into a world position, so the
 * rotation and the cast must come before the move.
 */
#include "world/props/SpringArm.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "gameflow/input/InputSystem.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(SpringArm, "SpringArm");

void SpringArm::Reflect(Engine::Reflector<SpringArm>& r) {
    r.Field("useControllRotation", &SpringArm::useControllRotation);
    r.Field("armLength", &SpringArm::armLength);
    r.Field("targetRotationOffset", &SpringArm::targetRotationOffset);
    r.Field("xLimit", &SpringArm::xLimit);
    r.Field("checkCollision", &SpringArm::checkCollision);
    r.Field("ignoreSelf", &SpringArm::ignoreSelf);
    r.Field("selfTransform", &SpringArm::selfTransform);
    r.Field("radius", &SpringArm::radius);
    r.Field("cameraMovementSpeed", &SpringArm::cameraMovementSpeed);
    r.Field("minimumArmLength", &SpringArm::minimumArmLength);
}

void SpringArm::Awake() {
    Engine::Transform* arm = transform();
    // Without a child the arm stays uninitialized and LateUpdate does nothing.
    if (arm->childCount() == 0) return;
    xLimit = std::fabs(xLimit);
    collisionDistance_ = armLength;
    targetObject_ = arm->GetChild(0);
    // Straight behind the pivot in the arm's own frame, whatever way the rig faces when it is created.
    targetObject_->SetLocalPosition(Engine::Vector3::back() * ArmDistance());
    selfTransformSet_ = selfTransform.WasSet();
    initialized_ = true;
}

float SpringArm::ArmDistance() const {
    // With an arm of 2 and a minimum of 0.4, a free length of 1.2 is kept and 0.1 becomes 0.4. The
    // arm length is applied last, so it wins over a larger minimum.
    return Engine::Mathf::Min(armLength, Engine::Mathf::Max(minimumArmLength, collisionDistance_));
}

Engine::Vector3 SpringArm::TargetPosition() const {
    return position_ - transform()->forward() * ArmDistance();
}

void SpringArm::LateUpdate() {
    Engine::Transform* target = targetObject_.Get();
    if (!initialized_ || !target || !target->gameObject()->activeInHierarchy() ||
        transform()->childCount() == 0)
        return;
    Engine::Transform* arm = transform();
    position_ = arm->position();

    if (useControllRotation) {
        const Engine::Vector3 control = Input::InputSystem::ControllRotation();
        // Pitch is rescaled from 89 degrees to the limit: 44.5 with a limit of 60 gives 30.
        currentRotation_ = {control.x / 89.0f * xLimit, control.y, control.z};
        const Engine::Quaternion rotation = Engine::Quaternion::Euler(currentRotation_);
        arm->SetRotation(rotation * Engine::Quaternion::Euler(targetRotationOffset));
        target->SetRotation(rotation);
    }
    // Without the check the child keeps its local offset from Awake and swings round with the arm.
    if (!checkCollision) return;

    // Reset before each cast, so the arm can lengthen again once an obstacle is gone.
    collisionDistance_ = armLength;
    Engine::Transform* self = selfTransform.Get();
    const bool skipSelf = ignoreSelf && selfTransformSet_ && self;
    // The owner's own colliders stay out of the query itself, so they cannot fill the small buffer and hide
    // the wall behind them.
    hits_ = Engine::Physics::SphereCastNonAlloc(
        position_, radius, -arm->forward(), hitResults_.data(), kHitBufferSize, radius * 0.5f + armLength,
        Engine::Physics::DefaultRaycastLayers, Engine::QueryTriggerInteraction::Ignore,
        skipSelf ? self->gameObject() : nullptr);
    for (int i = 0; i < hits_; ++i) {
        const Engine::RaycastHit& hit = hitResults_[i];
        if (!hit.collider) continue;
        if (skipSelf &&
            Engine::Vector3::Distance(hit.collider->transform()->position(), position_) > 5.0f * armLength)
            continue;
        // The shortest result wins whatever the order of the hits. With radius 0.6, a hit at 1.5
        // leaves 0.9; one at 0.3 gives -0.3, which ArmDistance raises to the minimum.
        if (hit.distance - radius < collisionDistance_) collisionDistance_ = hit.distance - radius;
    }

    // Clamped so a long frame lands on the goal instead of overshooting: at speed 10, 0.2 s gives
    // 2, cut to 1.
    const float t = Engine::Mathf::Clamp01(Engine::Time::deltaTime() * cameraMovementSpeed);
    const Engine::Vector3 current = target->position();
    target->SetPosition(current + (TargetPosition() - current) * t);
}

}  // namespace Keltra::Props
