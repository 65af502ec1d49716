#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/ai/AiDamage.h"
#include "engine/ai/AiLayerMask.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class Animator;
class Rigidbody;

// The body of an AI character: a dynamic capsule (mass 90, rotation frozen, so what runs into it gets an
// impulse) that walks to a point at a given ground speed. It goes straight, steering round obstacles with a
// fan of sweeps; on long ways, or when the straight way stays blocked, it walks the way points of the
// registered path source. Decisions run at `tickRate` per second (staggered per character from the seeded
// generator), the body's velocity every fixed step. It keeps a target (whom the behaviours pursue and aim
// at), its own health, and drives the animator's "Speed", "Aiming", "Hit" and "Dead".
class AiCharacterController : public Behaviour {
public:
    static constexpr const char* kSpeedParameter = "Speed";
    static constexpr const char* kAimingParameter = "Aiming";
    static constexpr const char* kHitParameter = "Hit";
    static constexpr const char* kDeadParameter = "Dead";
    static constexpr int kRayBufferSize = 4;
    static constexpr int kWaypointCapacity = 64;

    // Authored.
    int32_t maxHealth = 100;
    // Used when the object brings no Rigidbody and the controller adds its own.
    float mass = 90.0f;
    float turnSpeed = 540.0f;  // degrees per second
    float tickRate = 10.0f;    // decisions per second
    // Close enough to a destination, and to each way point.
    float arriveDistance = 0.4f;
    float waypointTolerance = 1.2f;
    // Steering sweeps: how far ahead they look, from what height above the feet, how wide, against which
    // layers.
    float lookAhead = 2.5f;
    float rayHeight = 0.9f;
    float steerRadius = 0.3f;
    AiLayerMask obstacleLayers;
    // Straight ways longer than this, or blocked for `blockedTicksForPath` ticks, ask the path source.
    float pathDistance = 30.0f;
    int blockedTicksForPath = 5;
    // On death the character's colliders move to this layer (off every aiming mask), and the object goes
    // after `removeDelay` seconds (negative: it stays).
    int deadLayer = 2;
    float removeDelay = 10.0f;
    // Found on the object or below it when unset.
    Handle<Animator> animator;

    const char* TypeName() const override { return "AiCharacterController"; }
    static void Reflect(Reflector<AiCharacterController>& r);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // Whom the behaviours pursue and shoot at; null for none.
    void SetCurrentTarget(Transform* target);
    Transform* currentTarget() const { return target_.Get(); }

    // Sets the maximum and fills health up to it.
    void ChangeMaxHealth(int32_t value);
    void AddHealth(int32_t amount);
    int32_t health() const { return health_; }
    int32_t GetMaxHealth() const { return maxHealth; }

    // Walk to `point` at `speed` units/s of ground speed; Stop stands still where it is.
    void MoveTo(const Vector3& point, float speed);
    void Stop();
    bool isMoving() const { return moving_; }
    Vector3 destination() const { return destination_; }
    bool followingWaypoints() const { return waypointIndex_ < static_cast<int>(waypoints_.size()); }
    Vector3 position() const;
    // Horizontal speed of the body, units/s.
    float groundSpeed() const { return groundSpeed_; }

    // Aiming turns the body to the target instead of the way it walks.
    void SetAiming(bool aiming);
    bool aiming() const { return aiming_; }
    // Flinch: stands still and plays the hit for `seconds`.
    void PlayHit(float seconds);
    bool inHitReaction() const { return hitTimer_ > 0.0f; }

    // Counts the hit against the AI's own health (never below zero); only the killing value ends the
    // character, so a unit above it decides when it falls. Flinching is the behaviour's call (PlayHit).
    void ApplyDamage(const AiDamage& damage);
    // Stops, plays the death, takes the colliders off the aiming layers and removes the object later.
    void Die();
    bool isDead() const { return dead_; }
    Signal<AiCharacterController*>& onDeath() { return onDeath_; }

private:
    void Tick();
    Vector3 SteeringDirection(const Vector3& desired, float distance);
    bool RayBlocked(const Vector3& origin, const Vector3& direction, float length);
    void RequestWay();
    void FaceTowards(const Vector3& direction, float dt);
    Animator* ResolvedAnimator();

    Handle<Rigidbody> body_;
    Handle<Transform> target_;
    int32_t health_ = 0;
    bool moving_ = false;
    bool aiming_ = false;
    bool dead_ = false;
    float speed_ = 0.0f;
    float groundSpeed_ = 0.0f;
    float hitTimer_ = 0.0f;
    float tickTimer_ = 0.0f;
    int blockedTicks_ = 0;
    // The way points were asked for this goal; a new request waits until the goal moves away from it.
    bool pathTried_ = false;
    Vector3 pathGoal_;
    Vector3 destination_;
    Vector3 moveDirection_;
    std::vector<Vector3> waypoints_;
    int waypointIndex_ = 0;
    std::array<RaycastHit, kRayBufferSize> rayHits_{};
    Signal<AiCharacterController*> onDeath_;
};

}  // namespace Engine
