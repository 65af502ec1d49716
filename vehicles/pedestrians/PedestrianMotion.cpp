// The walker's motion: the AI loop that picks goals and sets the walking input, physics walking near the
// camera, kinematic steps far from it, and the once-a-second switch between the two.
#include <algorithm>
#include <cmath>

#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "framework/contracts/Player.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/units/UsefulMath.h"
#include "gameflow/player/PlayerCharacter.h"
#include "vehicles/pedestrians/Pedestrian.h"

namespace Keltra::Pedestrians {

using Math::UsefulMath;

namespace {
constexpr double kAiFirstWait = 0.06;
constexpr double kAiTickSeconds = 0.1;
constexpr double kModeCheckSeconds = 1.0;
constexpr float kWanderRadius = 50.0f;
constexpr int kWanderTries = 4;
constexpr float kGroundSnapRay = 5.0f;
}  // namespace

// Without a current camera the world origin stands in, so the mode switch then measures the
// walker's distance from zero.
Engine::Vector3 Pedestrian::CameraPosition() {
    if (Engine::Camera* camera = Player::currentCamera.Get()) return camera->transform()->position();
    return Engine::Vector3::zero();
}

// ---- AI ----

void Pedestrian::StartAI() {
    // The flag is set before the loop check: a loop still waiting for its next tick sees it and
    // carries on, so switching the AI off and on quickly never gives two loops.
    aiEnabled = true;
    if (aiLoopRunning_) return;
    StartRoutine(AiLoop());
}

Engine::Routine Pedestrian::AiLoop() {
    aiLoopRunning_ = true;
    co_await Engine::WaitForSeconds(kAiFirstWait);
    while (aiEnabled && !Cancelled()) {
        // A false tick means the walker is being destroyed, so the loop ends without another wait.
        if (!AiTick()) break;
        co_await Engine::WaitForSeconds(kAiTickSeconds);
    }
    aiLoopRunning_ = false;
}

bool Pedestrian::AiTick() {
    TOLVARAN_PROFILE_SCOPE("ai.walker");
    const Engine::Vector3 position = transform()->position();
    // A goal is replaced only once the walker is inside targetReachedRadius. NewGoal fails when
    // the route has ended, and nothing below may run then.
    if (Engine::Vector3::Distance(position, targetPosition) < targetReachedRadius && !NewGoal()) return false;
    isObstacleInTheWay = CheckObstacleInTheWay();
    // Stuck means less than 0.1 units since the last tick, roughly under 1 unit per second at ten
    // ticks a second. Standing behind an obstacle counts too, so a walker blocked for kStuckTicks
    // ticks in a row is removed; a single longer move sets the count back to zero.
    if (Engine::Vector3::Distance(position, lastPosition) < 0.1f && maxSpeed > 0.1f) {
        ++obstructedTicks;
        obstructedTime = static_cast<float>(obstructedTicks) / 15.0f;
        if (obstructedTicks >= kStuckTicks) {
            Engine::Object::Destroy(gameObject());
            return false;
        }
    } else {
        obstructedTicks = 0;
        obstructedTime = 0.0f;
    }
    UpdateMovementInput();
    lastPosition = position;
    return true;
}

bool Pedestrian::NewGoal() {
    if (!navigationProviderSet || !navigationProvider) {
        Wander();
        return true;
    }
    // The provider writes the next point straight into targetPosition.
    if (navigationProvider->GetNextTargetPosition(targetPosition)) return true;
    // No way onward: the walker leaves the street.
    onKilled_.Invoke(this);
    aiEnabled = false;
    Engine::Object::Destroy(gameObject());
    return false;
}

void Pedestrian::Wander() {
    const Engine::Vector3 position = transform()->position();
    for (int attempt = 0; attempt < kWanderTries; ++attempt) {
        const Engine::Vector2 offset = Engine::Random::insideUnitCircle() * kWanderRadius;
        targetPosition = {position.x + offset.x, position.y + 0.3f, position.z + offset.y};
        if (Engine::Physics::Raycast(targetPosition, Engine::Vector3::down(), 2.0f,
                                     Engine::Physics::DefaultRaycastLayers,
                                     Engine::QueryTriggerInteraction::Ignore, gameObject()))
            return;
    }
}

void Pedestrian::FaceGoal() {
    Engine::Transform* own = transform();
    const Engine::Vector3 toGoal = targetPosition - own->position();
    const Engine::Vector3 flat{toGoal.x, 0.0f, toGoal.z};
    // A goal straight above or below gives no heading to look along, so the walker keeps its
    // facing.
    if (flat.sqrMagnitude() < 1e-10f) return;
    Engine::Vector3 angles = own->eulerAngles();
    // Only the yaw is taken from the look rotation; pitch and roll stay as they were.
    angles.y = Engine::Quaternion::LookRotation(flat, own->up()).eulerAngles().y;
    own->SetEulerAngles(angles);
}

bool Pedestrian::CheckObstacleInTheWay() {
    const Engine::Transform* own = transform();
    const Engine::Vector3 center = own->position() + own->forward() * (obstacleDetectionOffset.z / 2.0f) +
                                   own->up() * obstacleDetectionOffset.y +
                                   own->right() * obstacleDetectionOffset.x;
    // One slot is enough, because the answer is only whether anything overlaps the box, not what.
    hitResults_[0] = nullptr;
    return Engine::Physics::OverlapBoxNonAlloc(center, obstacleDetectionBoxMaxSize / 2.0f, hitResults_, 1,
                                               own->rotation(), obstacleLayers,
                                               Engine::QueryTriggerInteraction::Ignore, gameObject()) > 0;
}

// Turns the goal into the two axes that both walking modes read. With rotationSpeed 90 and the
// goal 45 degrees to the side, the turn axis is 0.5 and the move axis is cut to 0.5. MoveAndTurn
// then turns at 45 degrees per second, so the turn eases out as the angle closes.
void Pedestrian::UpdateMovementInput() {
    const Engine::Transform* own = transform();
    currentMoveAxisValue = currentSpeed < maxSpeed ? 1.0f : 0.0f;
    const Engine::Vector3 direction = (targetPosition - own->position()).normalized();
    const float s = Engine::Vector3::SignedAngle(own->forward(), direction, Engine::Vector3::up());
    currentTurnAxisValue = UsefulMath::Remap(s, -rotationSpeed, rotationSpeed, -1.0f, 1.0f);
    // The floor of 0.2 keeps the walker creeping forward in a sharp turn; only top speed or an
    // obstacle brings the axis to zero.
    currentMoveAxisValue *= std::clamp(1.0f - std::fabs(currentTurnAxisValue), 0.2f, 1.0f);
    if (isObstacleInTheWay) currentMoveAxisValue = 0.0f;
}

// ---- Walking ----

float Pedestrian::PhysicsWalkSpeed(float dt) const {
    float v = currentSpeed;
    v += dt * (-0.5f * v * v / mass);
    if (!isObstacleInTheWay)
        v += currentMoveAxisValue * acceleration / mass * dt;
    else
        v += (-3.0f * acceleration / mass) * dt * std::min(v, 1.0f);
    return v;
}

void Pedestrian::PhysicsWalkStep(float dt) {
    currentSpeed = PhysicsWalkSpeed(dt);
    // The animation gets the speed as a share of maxSpeed, from 0 to 1; a zero maxSpeed gives 0
    // instead of a division by zero.
    if (Engine::Animator* body = animator.Get())
        body->SetFloat(kWalkSpeedParameter,
                       maxSpeed > 0.0f ? std::clamp(currentSpeed / maxSpeed, 0.0f, 1.0f) : 0.0f);
    MoveAndTurn(dt);
}

void Pedestrian::MoveAndTurn(float dt) {
    Engine::Transform* own = transform();
    // The step follows the old facing and the turn comes after it. Both modes move the transform
    // directly, and the body is not given a velocity.
    own->SetPosition(own->position() + own->forward() * (dt * currentSpeed));
    own->Rotate(Engine::Vector3::up(), rotationSpeed * currentTurnAxisValue * dt, Engine::Space::Self);
}

void Pedestrian::FixedUpdate() {
    // Without a body the kinematic loop moves the walker, so stepping here as well would move it
    // twice.
    if (!physicsEnabled || currentState != PedestrianState::Walk || !rigidbody.Get()) return;
    PhysicsWalkStep(Engine::Time::fixedDeltaTime());
}

float Pedestrian::KinematicRefreshRate() const {
    Engine::Vector3 player = Engine::Vector3::zero();
    if (PlayerCharacter* character = Player::currentCharacter.Get())
        player = character->transform()->position();
    // Walkers nearer the player step more often: 10 times a second at 100 units, 6 at 150 and 2 at
    // 200.
    return UsefulMath::Remap(Engine::Vector3::Distance(player, transform()->position()), 200.0f, 100.0f, 2.0f,
                             10.0f);
}

// Makes one coarse step and returns its length, which the loop then waits, so simulated and real
// time stay together. At a rate of 4 the step is 0.25 s.
float Pedestrian::KinematicStep() {
    TOLVARAN_PROFILE_SCOPE("ai.walkerKinematic");
    refreshRate = KinematicRefreshRate();
    const float dt = 1.0f / refreshRate;
    MoveAndTurn(dt);
    float v = currentSpeed + dt * (-0.5f * currentSpeed * currentSpeed / mass);
    // An obstacle stops the walker at once here, unlike the gradual braking in physics mode.
    v = isObstacleInTheWay ? 0.0f : v + dt * currentMoveAxisValue * acceleration / mass;
    currentSpeed = std::clamp(v, -maxSpeed, maxSpeed);
    Engine::Transform* own = transform();
    Engine::RaycastHit hit;
    if (Engine::Physics::Raycast(own->position(), -own->up(), hit, kGroundSnapRay,
                                 Engine::Physics::DefaultRaycastLayers,
                                 Engine::QueryTriggerInteraction::Ignore, gameObject())) {
        // No body means no gravity, so the height is corrected by hand. With a distance to keep of
        // 1.0, a hit at 1.3 lowers the walker by 0.3, while one at 1.05 is within the tenth that
        // is tolerated and changes nothing. With no hit the height stays.
        const float difference = hit.distance - distanceToKeepOffGround;
        if (std::fabs(difference) >= distanceToKeepOffGround / 10.0f)
            own->SetPosition(own->position() - own->up() * difference);
    }
    return dt;
}

Engine::Routine Pedestrian::KinematicLoop() {
    kinematicLoopRunning_ = true;
    // A switch to physics or a state other than Walk is noticed only when the wait ends, and the
    // running flag stays set until then.
    while (!physicsEnabled && !Cancelled() && currentState == PedestrianState::Walk) {
        const float dt = KinematicStep();
        co_await Engine::WaitForSeconds(dt);
    }
    kinematicLoopRunning_ = false;
}

// ---- Modes ----

Engine::Routine Pedestrian::PhysicsModeLoop() {
    while (!Cancelled()) {
        UpdatePhysicsMode();
        co_await Engine::WaitForSeconds(kModeCheckSeconds);
    }
}

void Pedestrian::UpdatePhysicsMode() {
    TOLVARAN_PROFILE_SCOPE("ai.walkerMode");
    // A corpse keeps what its death left: no body, its collider off.
    if (currentState == PedestrianState::Dead) return;
    const float limit =
        physicsMovementDistance ? physicsMovementDistance->value : kDefaultPhysicsMovementDistance;
    if (Engine::Vector3::Distance(CameraPosition(), transform()->position()) < limit)
        EnablePhysicsMode();
    else
        DisablePhysicsMode();
}

// Asks the object itself rather than the rigidbody handle, which is reset as soon as the body is
// marked for destruction.
Engine::Rigidbody* Pedestrian::CurrentBody() const {
    return GetComponent<Engine::Rigidbody>();
}

void Pedestrian::EnablePhysicsMode() {
    // The mode check calls this every second near the camera, so an existing body means there is
    // nothing to switch.
    if (CurrentBody()) return;
    TOLVARAN_PROFILE_COUNT("modeSwitches", 1);
    Engine::Rigidbody* body = gameObject()->AddComponent<Engine::Rigidbody>();
    body->SetMass(mass);
    body->SetDrag(drag);
    body->SetAngularDrag(angularDrag);
    // MoveAndTurn does the turning, so contacts must not tip the walker over.
    body->SetFreezeRotation(true);
    rigidbody = body;
    Engine::Handle<Engine::Animator> handle = animator;
    // The queued call holds a handle, not a pointer, because the animator may be gone by the time
    // it runs.
    MainThreads::MainThreadQueue::Enqueue([handle] {
        if (Engine::Animator* body = handle.Get()) body->SetEnabled(true);
    });
    physicsEnabled = true;
}

void Pedestrian::DisablePhysicsMode() {
    Engine::Rigidbody* body = CurrentBody();
    if (!body) return;
    TOLVARAN_PROFILE_COUNT("modeSwitches", 1);
    if (!body->IsDestroyPending()) Engine::Object::Destroy(body);
    rigidbody.Reset();
    SetAnimatorEnabled(false);
    physicsEnabled = false;
    // A loop still in its wait from an earlier switch finds physicsEnabled false again and goes
    // on; starting another would step the walker twice.
    if (!kinematicLoopRunning_) StartRoutine(KinematicLoop());
}

}  // namespace Keltra::Pedestrians
