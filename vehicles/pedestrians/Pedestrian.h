#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tasks/CancellationSource.h"
#include "framework/contracts/INavigationProvider.h"
#include "framework/events/EventArgs.h"
#include "framework/events/GameEventArgs.h"
#include "framework/globalconfig/ConfigEntry.h"
#include "framework/units/IUnit.h"

namespace Keltra::Pedestrians {

// The values of `Pedestrian::currentState`.
struct PedestrianState {
    static constexpr const char* Idle = "Idle";
    static constexpr const char* Walk = "Walk";
    static constexpr const char* Hide = "Hide";
    static constexpr const char* Run = "Run";
    static constexpr const char* Dead = "Dead";
};

// The walker of the sidewalks: it follows the goals of its navigation provider (or wanders), stops for what
// stands in its obstacle box, hides a while from shots fired near it, dies with an animation chosen by the
// cause and announces every death as "HumanKilled". Near the camera it walks on a physics body; farther away
// it walks kinematically in steps that get longer with the distance to the player. It removes itself when
// its map cell unloads. Every delay of the walker runs in game time: a long pause must not count the walkers
// as stuck, nor end their hiding.
//
// Split by responsibility: Pedestrian.cpp (creation, the unit contract, death, hiding, cells),
// PedestrianMotion.cpp (the AI loop, both walking modes and the switch between them).
class Pedestrian : public Engine::Behaviour, public Units::IUnit {
public:
    static constexpr const char* kPhysicsMovementDistanceKey = "Pedestrians.PhysicsMovementDistance";
    static constexpr float kDefaultPhysicsMovementDistance = 120.0f;
    static constexpr const char* kWalkSpeedParameter = "Walk Speed";
    static constexpr float kCollisionMinVelocity = 4.0f;
    static constexpr int32_t kCollisionDamageMultiplier = 5;
    // Slow AI ticks in a row (about 15 s at 10 ticks a second) after which a walker counts as stuck.
    static constexpr int kStuckTicks = 151;

    // ---- Authored ----
    float targetReachedRadius = 1.0f;
    // Mask of the layers that count as obstacles.
    int obstacleLayers = 0;
    Engine::Vector3 obstacleDetectionBoxMaxSize;
    Engine::Vector3 obstacleDetectionOffset;
    float refreshRate = 2.0f;
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Engine::Collider> collider;
    float hidingTime = 15.0f;
    float cleanupAfterDeathDelay = 4.0f;
    float acceleration = 0.0f;
    float maxSpeed = 0.0f;
    float rotationSpeed = 0.0f;
    float shotReactionDistance = 0.0f;
    float distanceToKeepOffGround = 0.1f;
    int32_t health = 100;
    int32_t maxHealth = 100;
    Engine::Vector3 healthBarOffset;
    Engine::Handle<Engine::Transform> shootingTarget;

    // ---- Run-time ----
    bool aiEnabled = false;
    bool navigationProviderSet = false;
    std::shared_ptr<INavigationProvider> navigationProvider;
    Engine::Vector3 targetPosition;
    bool isObstacleInTheWay = false;
    // Slow ticks in a row, and the same in seconds of AI time.
    int obstructedTicks = 0;
    float obstructedTime = 0.0f;
    Engine::Vector3 lastPosition;
    std::string currentState;
    float currentSpeed = 0.0f;
    float currentTurnAxisValue = 0.0f;
    float currentMoveAxisValue = 0.0f;
    Engine::Handle<Engine::Rigidbody> rigidbody;
    bool physicsEnabled = false;
    float mass = 0.0f;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    Engine::Handle<Engine::Transform> pedestrianTransform;
    std::shared_ptr<GlobalConfigs::ConfigEntry<float>> physicsMovementDistance;
    Engine::CancellationSource cancellationSource;
    // Notified with the walker when it is destroyed.
    Engine::Signal<Pedestrian*> Destroying;

    const char* TypeName() const override { return "Pedestrian"; }
    static void Reflect(Engine::Reflector<Pedestrian>& r);

    // ---- IUnit ----
    Engine::Signal<Units::IUnit*>& OnHealthUpdated() override { return onHealthUpdated_; }
    Engine::Signal<Units::IUnit*>& OnKilled() override { return onKilled_; }
    std::string GetUnitType() const override { return "Human"; }
    bool IsTargetable() const override { return currentState != PedestrianState::Dead; }
    Engine::Transform* GetShootingTarget() const override;
    Engine::Vector3 GetHealthBarOffset() const override { return healthBarOffset; }
    int32_t GetHealth() const override { return health; }
    int32_t GetMaxHealth() const override { return maxHealth; }
    int32_t GetArmor() const override { return 0; }
    int32_t GetMaxArmor() const override { return 0; }
    void ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                       const std::string& damageSource) override;
    void ReceiveHeal(int32_t healAmount, const std::string& healInstigator,
                     const std::string& healSource) override;
    void ReceiveArmor(int32_t, const std::string&, const std::string&) override {}
    void Kill(const std::string& killInstigator, const std::string& damageSource) override;

    // The manager sets the provider before the walker's first frame.
    void SetNavigationProvider(std::shared_ptr<INavigationProvider> provider);
    void StartAI();

    // ---- One step of each loop, for the loops and the tests ----
    // Goal, obstacle, stuck check and walking input. False when the walker destroyed itself.
    bool AiTick();
    bool CheckObstacleInTheWay();
    // The walking input from the goal, the speed and the obstacle flag.
    void UpdateMovementInput();
    // The speed after one physics step of dt, and the animator's walk speed for it.
    float PhysicsWalkSpeed(float dt) const;
    void PhysicsWalkStep(float dt);
    // One pass of the mode loop.
    void UpdatePhysicsMode();
    // The kinematic rate for the distance to the player's character (or the origin without one).
    float KinematicRefreshRate() const;
    // One kinematic step of 1 / rate; returns its length in seconds.
    float KinematicStep();
    // Where the mode loop measures from: the player's camera, or the origin without one.
    static Engine::Vector3 CameraPosition();
    // The live walkers of every scene, placed or spawned (corpses until their clean-up included).
    static int AliveCount();
    static const std::vector<Engine::Handle<Pedestrian>>& All();
    // The one record every walker's death fills and sends.
    static const UnitKilledEventArgs& KilledArgs() { return killedArgs_; }
    static void ResetForTesting();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    void Die(const std::string& instigator, const std::string& damageSource);
    void StartDeathRoutine(const std::string& damageSource);
    void EnablePhysicsMode();
    void DisablePhysicsMode();
    // The body the walker has now, one leaving at the end of this frame included.
    Engine::Rigidbody* CurrentBody() const;
    bool NewGoal();
    void Wander();
    void FaceGoal();
    void MoveAndTurn(float dt);
    void SetAnimatorEnabled(bool value);
    void PlayState(const std::string& state);
    void OnWeaponFired(const Events::EventArgs<>* args);
    void OnFragmentUnloading(const Events::EventArgs<>* args);
    void RegisterListeners(bool add);
    bool Cancelled() const { return cancellationSource.IsCancellationRequested(); }

    Engine::Routine AiLoop();
    Engine::Routine PhysicsModeLoop();
    Engine::Routine KinematicLoop();
    Engine::Routine HidingRoutine();
    Engine::Routine CleanupRoutine();

    Engine::Signal<Units::IUnit*> onHealthUpdated_;
    Engine::Signal<Units::IUnit*> onKilled_;
    bool kinematicLoopRunning_ = false;
    bool aiLoopRunning_ = false;
    Engine::Collider* hitResults_[1] = {nullptr};

    static inline UnitKilledEventArgs killedArgs_{"", "", Engine::Vector3()};
    static inline std::vector<Engine::Handle<Pedestrian>> all_;
};

}  // namespace Keltra::Pedestrians
