// The car driving itself: goals from a navigation provider or a wander, the 15 Hz loop, the steering decision
// with its reverse hysteresis, the speed-scaled obstacle box ahead and the rule that removes stuck cars.
#include <algorithm>
#include <cmath>

#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "framework/units/UsefulMath.h"
#include "vehicles/wheeled/WheeledVehicle.h"

namespace Keltra::Vehicles {

namespace {
constexpr double kAiTickSeconds = 1.0 / 15.0;
constexpr int kWanderTries = 4;
constexpr float kWanderRadius = 50.0f;
constexpr float kWanderLift = 0.3f;
constexpr float kWanderGroundRay = 2.0f;
// Less than this between two ticks counts as not moving.
constexpr float kStuckDistance = 0.1f;
// Cars this slow or slower (set pieces) are never removed as stuck.
constexpr float kStuckMinMaxSpeed = 0.1f;
constexpr float kReverseMargin = 1.2f;
// Faster than this forward, a car that must back up brakes first.
constexpr float kReverseBrakeSpeed = 0.1f;
}  // namespace

void WheeledVehicle::EnableAI() {
    targetPosition = transform()->position();
    aiEnabled = true;
    // One loop per car: a second would tick the car at twice the rate.
    if (aiLoop_) StopRoutine(aiLoop_);
    aiLoop_ = StartRoutine(AiLoop());
}

void WheeledVehicle::DisableAI() {
    aiEnabled = false;
}

void WheeledVehicle::SetNavigationProvider(INavigationProvider* provider) {
    navigationProvider = provider;
    navigationProviderSet = true;
}

void WheeledVehicle::SetOwnedNavigationProvider(std::unique_ptr<INavigationProvider> provider) {
    ownedProvider_ = std::move(provider);
    SetNavigationProvider(ownedProvider_.get());
}

bool WheeledVehicle::TakeGoalFromProvider() {
    if (navigationProvider->GetNextTargetPosition(targetPosition)) return true;
    Engine::Object::Destroy(gameObject());
    return false;
}

void WheeledVehicle::AiStart() {
    if (!navigationProviderSet || !navigationProvider) {
        targetPosition = transform()->position();
        return;
    }
    if (!TakeGoalFromProvider()) return;
    Engine::Transform* t = transform();
    const Engine::Vector3 toGoal = targetPosition - t->position();
    if (toGoal.sqrMagnitude() < 1e-10f) return;
    const Engine::Vector3 euler = t->eulerAngles();
    const float yaw = Engine::Quaternion::LookRotation(toGoal, t->up()).eulerAngles().y;
    t->SetRotation(Engine::Quaternion::Euler(euler.x, yaw, euler.z));
}

void WheeledVehicle::UpdateTargetPosition() {
    if (navigationProviderSet && navigationProvider) {
        TakeGoalFromProvider();
        return;
    }
    const Engine::Vector3 position = transform()->position();
    for (int attempt = 0; attempt < kWanderTries; ++attempt) {
        const Engine::Vector2 disc = Engine::Random::insideUnitCircle() * kWanderRadius;
        targetPosition = {position.x + disc.x, position.y + kWanderLift, position.z + disc.y};
        // The last candidate stays even without ground under it.
        if (Engine::Physics::Raycast(targetPosition, Engine::Vector3::down(), kWanderGroundRay,
                                     Engine::Physics::DefaultRaycastLayers,
                                     Engine::QueryTriggerInteraction::Ignore, gameObject()))
            return;
    }
}

Engine::Routine WheeledVehicle::AiLoop() {
    co_await Engine::WaitForSeconds(kAiTickSeconds);
    while (AiTick()) co_await Engine::WaitForSeconds(kAiTickSeconds);
}

bool WheeledVehicle::AiTick() {
    TOLVARAN_PROFILE_SCOPE("ai.car");
    if (!aiEnabled || gameObject()->IsDestroyPending()) return false;
    const Engine::Vector3 position = transform()->position();
    if (Engine::Vector3::Distance(position, targetPosition) < targetReachedRadius) {
        UpdateTargetPosition();
        if (gameObject()->IsDestroyPending()) return false;
    }
    isObstacleInTheWay = CheckObstacleInTheWay();
    if (Engine::Vector3::Distance(position, lastPosition) < kStuckDistance && maxSpeed > kStuckMinMaxSpeed) {
        if (++stuckTicks > kMaxStuckTicks) {
            Engine::Object::Destroy(gameObject());
            return false;
        }
    } else {
        stuckTicks = 0;
    }
    UpdateMovementInput();
    lastPosition = position;
    return true;
}

void WheeledVehicle::UpdateMovementInput() {
    if (isObstacleInTheWay) {
        UpdateTorque(0.0f);
        StartBraking();
        return;
    }
    StopBraking();
    Engine::Transform* t = transform();
    const Engine::Vector3 toGoal = targetPosition - t->position();
    const float distance = toGoal.magnitude();
    const Engine::Vector3 direction = distance < 0.00001f ? Engine::Vector3::zero() : toGoal / distance;
    const Engine::Vector3 forward = t->forward();
    const bool noDirection = direction.sqrMagnitude() == 0.0f || forward.sqrMagnitude() == 0.0f;
    const float s =
        noDirection ? 0.0f : Engine::Vector3::SignedAngle(forward, direction, Engine::Vector3::up());
    const float steer = Math::UsefulMath::Remap(s, -maxTurnAngle, maxTurnAngle, -1.0f, 1.0f);
    const float throttle =
        (currentSpeed < maxSpeed ? 1.0f : 0.0f) * Engine::Mathf::Clamp(1.0f - std::fabs(steer), 0.2f, 1.0f);
    // The angle the car can still turn before it arrives. Standing, it is undefined, and both tests below
    // then fail: a car at rest keeps whatever direction it had.
    const bool moving = currentSpeed != 0.0f;
    const float reach =
        moving ? std::fabs(maxTurnAngle * currentSpeed / wheelBase * (distance / currentSpeed)) : 0.0f;
    const float needed = std::fabs(s);
    if (!reversing) {
        if (!(moving && reach < needed)) {
            UpdateTorque(throttle);
            UpdateTurn(steer);
            return;
        }
        reversing = true;
    } else if (moving && reach > kReverseMargin * needed) {
        reversing = false;
        UpdateTorque(throttle);
        UpdateTurn(steer);
        return;
    }
    if (currentSpeed > kReverseBrakeSpeed) {
        StartBraking();
        return;
    }
    StopBraking();
    UpdateTorque(-throttle);
    UpdateTurn(-steer);
}

float WheeledVehicle::GetVelocityCausedDetectionSizeReduction() const {
    const float length = obstacleDetectionBoxMaxSize.z;
    const float ratio =
        std::max(obstacleDetectionBoxMinSizeMultiplier, maxSpeed > 0.0f ? currentSpeed / maxSpeed : 0.0f);
    return length - length * ratio;
}

Engine::Vector3 WheeledVehicle::ObstacleBoxHalfExtents() const {
    const float lengthReduction = GetVelocityCausedDetectionSizeReduction();
    return {(obstacleDetectionBoxMaxSize.x - detectionSizeReduction.x) / 2.0f,
            (obstacleDetectionBoxMaxSize.y - detectionSizeReduction.y) / 2.0f,
            (obstacleDetectionBoxMaxSize.z - lengthReduction) / 2.0f};
}

Engine::Vector3 WheeledVehicle::ObstacleBoxCenter() const {
    const Engine::Transform* t = transform();
    const float lengthReduction = GetVelocityCausedDetectionSizeReduction();
    // Only the front face moves out with speed; the rear face stays where it is at full size.
    return t->position() + t->forward() * (obstacleDetectionOffset.z - lengthReduction / 2.0f) +
           t->up() * obstacleDetectionOffset.y + t->right() * obstacleDetectionOffset.x;
}

bool WheeledVehicle::CheckObstacleInTheWay() {
    detectionSizeReduction.z = GetVelocityCausedDetectionSizeReduction();
    hitResults[0] = nullptr;
    const int hits = Engine::Physics::OverlapBoxNonAlloc(
        ObstacleBoxCenter(), ObstacleBoxHalfExtents(), hitResults, 1, transform()->rotation(), obstacleLayers,
        Engine::QueryTriggerInteraction::Ignore, gameObject());
    Engine::Collider* hit = hits > 0 ? hitResults[0] : nullptr;
    if (!hit) {
        obstacleType = Car::ObstacleType::None;
        return false;
    }
    // A car's colliders sit on its children, and a far car has no body to lead to it.
    if (IVehicle* other = hit->gameObject()->GetComponentInParent<IVehicle>())
        obstacleType = other->IsObstacleInTheWay() ? other->GetObstacleType() : Car::ObstacleType::Vehicle;
    else
        obstacleType = Car::ObstacleType::Other;
    return true;
}

}  // namespace Keltra::Vehicles
