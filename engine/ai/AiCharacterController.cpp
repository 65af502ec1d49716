/*
 * Moves an AI character's rigid body towards an ordered point, turns it, keeps its health and
 * feeds its animator. MoveTo only records the order; Tick, paced by tickRate from FixedUpdate,
 * follows waypoints, notices arrival and picks a steered direction, which the fixed steps apply as
 * velocity. A way is requested only when the goal is far or the straight line stays blocked. Once
 * the character is dead, orders, hits and damage are ignored.
 */
#include "engine/ai/AiCharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/ai/IAiPathSource.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

TOLVARAN_COMPONENT(AiCharacterController, "AiCharacterController");

void AiCharacterController::Reflect(Reflector<AiCharacterController>& r) {
    r.Field("maxHealth", &AiCharacterController::maxHealth);
    r.Field("mass", &AiCharacterController::mass);
    r.Field("turnSpeed", &AiCharacterController::turnSpeed);
    r.Field("tickRate", &AiCharacterController::tickRate);
    r.Field("arriveDistance", &AiCharacterController::arriveDistance);
    r.Field("waypointTolerance", &AiCharacterController::waypointTolerance);
    r.Field("lookAhead", &AiCharacterController::lookAhead);
    r.Field("rayHeight", &AiCharacterController::rayHeight);
    r.Field("steerRadius", &AiCharacterController::steerRadius);
    r.Field("obstacleLayers", &AiCharacterController::obstacleLayers);
    r.Field("pathDistance", &AiCharacterController::pathDistance);
    r.Field("blockedTicksForPath", &AiCharacterController::blockedTicksForPath);
    r.Field("deadLayer", &AiCharacterController::deadLayer);
    r.Field("removeDelay", &AiCharacterController::removeDelay);
    r.Field("animator", &AiCharacterController::animator);
}

namespace {

// Steering tries these turns off the wanted way, nearest first, right before left.
constexpr float kSteerAngles[] = {30.0f, -30.0f, 60.0f, -60.0f, 90.0f, -90.0f};

Vector3 Flat(Vector3 v) {
    v.y = 0.0f;
    return v;
}

// Goes down the whole hierarchy, since each child object carries a layer of its own.
void SetLayerDown(Transform* t, int layer) {
    t->gameObject()->layer = layer;
    for (int i = 0; i < t->childCount(); ++i) SetLayerDown(t->GetChild(i), layer);
}

}  // namespace

void AiCharacterController::Awake() {
    Rigidbody* body = gameObject()->GetComponent<Rigidbody>();
    if (!body) {
        body = gameObject()->AddComponent<Rigidbody>();
        // The mass field applies only to a body added here; one already on the object keeps its
        // own.
        body->SetMass(mass);
    }
    // FaceTowards writes the rotation, so collisions must not turn the body as well.
    body->SetFreezeRotation(true);
    body_ = body;
    health_ = maxHealth;
    waypoints_.reserve(kWaypointCapacity);
    waypointIndex_ = 0;
    // Characters spawned in the same frame think in different fixed steps.
    const float period = tickRate > 0.0f ? 1.0f / tickRate : 0.0f;
    // At 10 ticks per second the timer starts somewhere between 0 and 0.1 s.
    tickTimer_ = period > 0.0f ? Random::Range(0.0f, period) : 0.0f;
}

void AiCharacterController::Start() {
    if (!animator.Get())
        if (Animator* found = gameObject()->GetComponentInChildren<Animator>(true)) animator = found;
}

Animator* AiCharacterController::ResolvedAnimator() {
    return animator.Get();
}

Vector3 AiCharacterController::position() const {
    return transform()->position();
}

void AiCharacterController::SetCurrentTarget(Transform* target) {
    target_ = target;
}

void AiCharacterController::ChangeMaxHealth(int32_t value) {
    maxHealth = std::max<int32_t>(0, value);
    // Refills health to the new maximum but leaves dead_ as it is.
    health_ = maxHealth;
}

void AiCharacterController::AddHealth(int32_t amount) {
    if (dead_) return;
    // Summed in 64 bits so that a large amount cannot wrap before the clamp. A negative amount
    // lowers health, and reaching 0 this way does not kill.
    const int64_t next = static_cast<int64_t>(health_) + amount;
    health_ = static_cast<int32_t>(std::clamp<int64_t>(next, 0, maxHealth));
}

void AiCharacterController::MoveTo(const Vector3& point, float speed) {
    if (dead_) return;
    // A goal that wandered far from the one the way points lead to needs a new way.
    if (pathTried_ && Vector3::Distance(Flat(point), Flat(pathGoal_)) > waypointTolerance * 4.0f) {
        // The shift is measured from the goal of the last request, so small moves add up. With a
        // tolerance of 0.5, the way is kept until the goal is more than 2 units off.
        pathTried_ = false;
        waypoints_.clear();
        waypointIndex_ = 0;
    }
    // A chase repeats its order every frame; clearing the timer only on a start keeps those
    // repeats from forcing a tick at each fixed step.
    const bool wasMoving = moving_;
    destination_ = point;
    speed_ = std::max(0.0f, speed);
    moving_ = true;
    // A fresh order is acted on at the next fixed step rather than at the next tick.
    if (!wasMoving) tickTimer_ = 0.0f;
}

void AiCharacterController::Stop() {
    // A character that is not moving keeps its velocity, so repeated stops do not cancel a push
    // from physics.
    if (!moving_) return;
    moving_ = false;
    waypoints_.clear();
    waypointIndex_ = 0;
    pathTried_ = false;
    blockedTicks_ = 0;
    if (Rigidbody* body = body_.Get()) {
        const Vector3 v = body->velocity();
        // Vertical speed is kept so that a fall goes on.
        body->SetVelocity({0.0f, v.y, 0.0f});
    }
}

void AiCharacterController::SetAiming(bool aiming) {
    aiming_ = aiming && !dead_;
}

void AiCharacterController::PlayHit(float seconds) {
    if (dead_) return;
    // Overlapping hits keep the longer time: 0.3 s left and a new 0.4 s give 0.4 s, not 0.7 s.
    hitTimer_ = std::max(hitTimer_, seconds);
    if (Animator* a = ResolvedAnimator()) a->SetTrigger(kHitParameter);
}

void AiCharacterController::ApplyDamage(const AiDamage& damage) {
    if (dead_) return;
    if (damage.IsKilling()) {
        Die();
        return;
    }
    // A negative damage value counts as 0 and cannot heal. Health stops at 0 without a call to
    // Die; here death follows from IsKilling alone.
    const int64_t next = static_cast<int64_t>(health_) - std::max<int32_t>(0, damage.damageValue);
    health_ = static_cast<int32_t>(std::max<int64_t>(0, next));
}

void AiCharacterController::Die() {
    if (dead_) return;
    Stop();
    aiming_ = false;
    // Set before the listeners run, so a Die or damage call made by one of them returns at once.
    dead_ = true;
    health_ = 0;
    hitTimer_ = 0.0f;
    if (Rigidbody* body = body_.Get()) {
        body->SetVelocity(Vector3::zero());
        body->SetIsKinematic(true);
    }
    SetLayerDown(transform(), deadLayer);
    if (Animator* a = ResolvedAnimator()) {
        // Update writes no parameters once dead_ is set, so the final values have to be written
        // here.
        a->SetFloat(kSpeedParameter, 0.0f);
        a->SetBool(kAimingParameter, false);
        a->SetBool(kDeadParameter, true);
    }
    groundSpeed_ = 0.0f;
    // A negative removeDelay leaves the object in the scene.
    if (removeDelay >= 0.0f) Object::Destroy(gameObject(), removeDelay);
    // Listeners run last and see the finished state, with the layers changed and any removal
    // already scheduled.
    onDeath_.Invoke(this);
}

bool AiCharacterController::RayBlocked(const Vector3& origin, const Vector3& direction, float length) {
    // A sweep a little thinner than the body: a ray slips past corners the capsule then sticks on, and a
    // sweep as wide as the body would start inside the wall it slides along.
    const int hits =
        Physics::SphereCastNonAlloc(origin, steerRadius, direction, rayHits_.data(), kRayBufferSize, length,
                                    obstacleLayers.mask, QueryTriggerInteraction::Ignore, gameObject());
    if (hits == 0) return false;
    // Walking into the one it chases is arriving, not an obstacle.
    Transform* target = target_.Get();
    if (!target) return true;
    // Compared by root, so a collider anywhere in the target's hierarchy counts as the target,
    // while a single other collider is enough to block.
    const GameObject* targetRoot = target->root()->gameObject();
    for (int i = 0; i < hits; ++i) {
        const Collider* c = rayHits_[i].collider;
        if (c && c->transform()->root()->gameObject() != targetRoot) return true;
    }
    return false;
}

Vector3 AiCharacterController::SteeringDirection(const Vector3& desired, float distance) {
    const Vector3 origin = position() + Vector3::up() * rayHeight;
    // An obstacle beyond the goal does not matter: with lookAhead 2 and the goal 1 away, only 1
    // unit is swept.
    const float length = std::min(lookAhead, distance);
    if (!RayBlocked(origin, desired, length)) {
        blockedTicks_ = 0;
        return desired;
    }
    // Counts ticks in a row with the straight line blocked, even when a turn gets round the
    // obstacle. Tick requests a way once the count reaches blockedTicksForPath.
    ++blockedTicks_;
    for (float angle : kSteerAngles) {
        const Vector3 turned = Quaternion::AngleAxis(angle, Vector3::up()) * desired;
        if (!RayBlocked(origin, turned, lookAhead)) return turned;
    }
    // Each turn is blocked too, so the character presses straight on while the count grows.
    return desired;
}

void AiCharacterController::RequestWay() {
    // Marked before the search, so a failed one is not repeated at each tick. Stop, or a goal that
    // moves far enough, permits another.
    pathTried_ = true;
    pathGoal_ = destination_;
    waypointIndex_ = 0;
    IAiPathSource* source = AiPathSources::Current();
    // An empty list makes Tick head straight for the destination.
    if (!source || !source->FindWay(position(), destination_, waypoints_)) waypoints_.clear();
}

void AiCharacterController::Tick() {
    if (!moving_ || dead_) return;
    const Vector3 here = position();
    // A loop, because one tick may find several close waypoints already reached.
    while (followingWaypoints() &&
           Vector3::Distance(Flat(waypoints_[waypointIndex_]), Flat(here)) <= waypointTolerance)
        ++waypointIndex_;
    const float straight = Vector3::Distance(Flat(destination_), Flat(here));
    // Arrival is tested only when no waypoints are left, so a way that passes near the destination
    // is still walked to its end.
    if (!followingWaypoints()) {
        if (straight <= arriveDistance) {
            Stop();
            return;
        }
        if (!pathTried_ && (straight > pathDistance || blockedTicks_ >= blockedTicksForPath)) RequestWay();
    }
    const Vector3 goal = followingWaypoints() ? waypoints_[waypointIndex_] : destination_;
    const Vector3 toGoal = Flat(goal - here);
    const float distance = toGoal.magnitude();
    // Guards the division below; the previous direction stays in force.
    if (distance < 1e-4f) return;
    moveDirection_ = SteeringDirection(toGoal / distance, distance);
}

void AiCharacterController::FaceTowards(const Vector3& direction, float dt) {
    const Vector3 flat = Flat(direction);
    // A direction this short gives no heading, so the character keeps facing as it did.
    if (flat.sqrMagnitude() < 1e-6f) return;
    const Quaternion wanted = Quaternion::LookRotation(flat.normalized());
    transform()->SetRotation(Quaternion::RotateTowards(transform()->rotation(), wanted, turnSpeed * dt));
}

void AiCharacterController::FixedUpdate() {
    if (dead_) return;
    const float dt = Time::fixedDeltaTime();
    if (hitTimer_ > 0.0f) hitTimer_ = std::max(0.0f, hitTimer_ - dt);
    tickTimer_ -= dt;
    if (tickTimer_ <= 0.0f) {
        Tick();
        // Adding the period instead of assigning it carries the overshoot along: at 10 ticks per
        // second a timer at -0.01 becomes 0.09, which holds the average rate.
        tickTimer_ += tickRate > 0.0f ? 1.0f / tickRate : dt;
        // When the period is shorter than the fixed step, the debt is dropped here, which limits
        // thinking to one tick per step.
        if (tickTimer_ <= 0.0f) tickTimer_ = 0.0f;
    }
    Rigidbody* body = body_.Get();
    if (!body) return;
    const Vector3 velocity = body->velocity();
    // A flinch holds the body still without cancelling the order. With neither a move nor a
    // flinch, the velocity is left to physics.
    if (moving_ && hitTimer_ <= 0.0f) {
        const Vector3 planar = moveDirection_ * speed_;
        body->SetVelocity({planar.x, velocity.y, planar.z});
    } else if (hitTimer_ > 0.0f) {
        body->SetVelocity({0.0f, velocity.y, 0.0f});
    }
    Transform* target = target_.Get();
    // Aiming comes before movement, so a character can run one way while facing its target.
    if (aiming_ && target)
        FaceTowards(target->position() - position(), dt);
    else if (moving_)
        FaceTowards(moveDirection_, dt);
    // Read back after the velocity is set, so a flinch shows as standing when Update passes the
    // speed to the animator.
    groundSpeed_ = Flat(body->velocity()).magnitude();
}

void AiCharacterController::Update() {
    Animator* a = ResolvedAnimator();
    if (!a || dead_) return;
    a->SetFloat(kSpeedParameter, groundSpeed_);
    a->SetBool(kAimingParameter, aiming_);
}

}  // namespace Engine
