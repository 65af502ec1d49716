#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tasks/CancellationSource.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/VehicleVocabulary.h"
#include "framework/globalconfig/ConfigEntry.h"
#include "framework/units/IUnit.h"
#include "gameflow/game/IControllable.h"
#include "gameflow/game/IInteractable.h"
#include "vehicles/wheeled/VehicleWheelController.h"
#include "vehicles/wheeled/Wheel.h"

namespace Keltra::Vehicles {

// Every car of the city: parked cars the player takes, traffic and mission cars. The player drives it
// through the input system on fixed steps; every car starts without a body and gets one only while it is near
// the camera (the mode loop checks once a second), so far cars cost no physics.
//
// The class is split over files by responsibility: WheeledVehicle.cpp (creation, the contracts, destruction),
// WheeledVehiclePlayer.cpp (possession and player input), WheeledVehicleDriving.cpp (throttle, brake, steer,
// the per-step measurement and engine sound), WheeledVehicleModes.cpp (physics on and off).
class WheeledVehicle : public Engine::Behaviour,
                       public IControllable,
                       public Interactions::IInteractable,
                       public Units::IUnit,
                       public IVehicle {
public:
    using Wheel = Keltra::Vehicles::Wheel;

    static constexpr const char* kPhysicsMovementDistanceKey = "Vehicles.Wheeled.PhysicsMovementDistance";
    static constexpr float kDefaultPhysicsMovementDistance = 150.0f;
    // Faster than this the simulation has blown up; the car is taken out of the world.
    static constexpr float kOverspeed = 600.0f;
    static constexpr float kPossessedCameraPitch = 21.0f;

    // ---- Authored ----
    std::string vehicleName = "Vehicle";
    bool autoPossess = false;
    float clearanceRadius = 0.0f;
    std::vector<Wheel> wheels;
    Engine::Vector3 centerOfMassPosition;
    Engine::Handle<Engine::AudioSource> engineAudio;
    float minAudioPitch = 0.2f;
    float maxAudioPitch = 2.0f;
    float minAudioPitchSpeed = 2.0f;
    float maxAudioPitchSpeed = 50.0f;
    float maxTurnAngle = 0.0f;
    float maxSpeed = 3.0f;
    float wheelBase = 3.0f;
    Engine::Handle<Engine::Camera> cameraRef;
    std::vector<Engine::Vector3> exitPoints;
    bool debugPhysicsOn = false;
    std::vector<Engine::Handle<Engine::Collider>> triggerColliders;
    int32_t currentHealth = 100;
    int32_t maxHealth = 100;
    int32_t currentArmor = 0;
    int32_t maxArmor = 100;
    Engine::Vector3 healthBarOffset{0.0f, 1.8f, 0.0f};
    Engine::Handle<Engine::Transform> customShootingTarget;
    // AI
    float targetReachedRadius = 7.0f;
    int obstacleLayers = 0;
    Engine::Vector3 obstacleDetectionBoxMaxSize;
    float obstacleDetectionBoxMinSizeMultiplier = 0.3f;
    Engine::Vector3 obstacleDetectionOffset;
    // x and y authored; z is worked out from the speed at every query.
    Engine::Vector3 detectionSizeReduction;
    // Far-car motion
    float refreshRate = 2.0f;
    float accelerationModifier = 1.0f;
    float turnModifier = 1.0f;
    Engine::Vector3 positionUpdateOffset{1.0f, 1.0f, 1.0f};
    float distanceToKeepOffGround = 1.0f;
    // Damage and destruction
    std::vector<Engine::Handle<Engine::MeshRenderer>> meshes;
    Engine::Color baseSpecColor{0.5f, 0.5f, 0.5f, 0.5f};
    float explosionRadius = 15.0f;
    int32_t explosionMaxDamage = 100;
    bool destroyAfterExplode = true;
    Engine::Handle<Engine::ParticleSystem> fireParticles;
    Engine::Handle<Engine::AudioSource> fireAudioRef;
    Engine::Handle<Engine::ParticleSystem> explosionParticles;
    Engine::Handle<Engine::AudioSource> explosionAudioRef;

    // ---- Run-time ----
    std::vector<VehicleWheelController> wheelControllers;
    Engine::Handle<Engine::Rigidbody> rigidbody;
    float mass = 0.0f;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    bool engineAudioPaused = false;
    Engine::Handle<Engine::Transform> vehicleTransform;
    float totalMotorTorque = 0.0f;
    float currentSpeed = 0.0f;
    float currentTorqueAxisValue = 0.0f;
    float currentTurnAxisValue = 0.0f;
    bool isBraking = false;
    bool physicsEnabled = false;
    bool isPossessed = false;
    std::string driverType = DriverType::Ai;
    std::string obstacleType = Car::ObstacleType::None;
    bool aiEnabled = false;
    std::shared_ptr<GlobalConfigs::ConfigEntry<float>> physicsMovementDistance;
    Engine::Handle<Engine::Transform> refreshRateTrackedTransform;
    Engine::CancellationSource cancellationSource;
    Engine::Vector3 targetPosition;
    bool navigationProviderSet = false;
    // Owned by whoever gave it (the traffic manager), or by the car through SetOwnedNavigationProvider.
    INavigationProvider* navigationProvider = nullptr;
    Engine::Collider* hitResults[1] = {nullptr};
    bool isObstacleInTheWay = false;
    Engine::Vector3 lastPosition;
    // Consecutive AI ticks that barely moved the car.
    int stuckTicks = 0;
    bool reversing = false;
    bool deathInProgress = false;
    Engine::RoutineId deathCoroutine = 0;
    // Set at the explosion; a wreck stays one.
    bool exploded = false;

    const char* TypeName() const override { return "WheeledVehicle"; }
    static void Reflect(Engine::Reflector<WheeledVehicle>& r);

    // ---- IControllable ----
    void Possessed() override;
    void Unpossessed() override;
    void InputUpdate(bool isFixedUpdate) override;
    bool IsVehicle() override { return true; }
    Engine::Camera* GetCamera() override { return cameraRef.Get(); }

    // ---- IInteractable ----
    void Interact() override;
    bool CanInteract() override;
    Engine::GameObject* GetObjectRef() override { return gameObject(); }
    std::string GetInteractableType() override { return "Vehicle"; }
    std::string GetInteractionText() override { return "Enter"; }
    Interactions::InteractionRequirements GetInteractionRequirements() override {
        return Interactions::InteractionRequirements::none;
    }

    // ---- IUnit ----
    Engine::Signal<Units::IUnit*>& OnHealthUpdated() override { return onHealthUpdated_; }
    Engine::Signal<Units::IUnit*>& OnKilled() override { return onKilled_; }
    std::string GetUnitType() const override { return "Car"; }
    bool IsTargetable() const override { return false; }
    Engine::Transform* GetShootingTarget() const override;
    Engine::Vector3 GetHealthBarOffset() const override { return healthBarOffset; }
    int32_t GetHealth() const override { return currentHealth; }
    int32_t GetMaxHealth() const override { return maxHealth; }
    int32_t GetArmor() const override { return currentArmor; }
    int32_t GetMaxArmor() const override { return maxArmor; }
    void ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                       const std::string& damageSource) override;
    void ReceiveHeal(int32_t healAmount, const std::string& healInstigator,
                     const std::string& healSource) override;
    void ReceiveArmor(int32_t armorAmount, const std::string& armorInstigator,
                      const std::string& armorSource) override;
    void Kill(const std::string& killInstigator, const std::string& damageSource) override;

    // ---- IVehicle ----
    std::string GetName() override { return vehicleName; }
    Engine::GameObject* GetGameObject() override { return gameObject(); }
    float GetClearanceRadius() override { return clearanceRadius; }
    const std::vector<Engine::Vector3>& GetExitPoints() override { return exitPoints; }
    void EnableAI() override;
    void DisableAI() override;
    void SetNavigationProvider(INavigationProvider* provider) override;
    bool IsObstacleInTheWay() override { return isObstacleInTheWay; }
    std::string GetObstacleType() override { return obstacleType; }
    std::string GetType() override { return VehicleType::Wheeled; }
    std::string GetDriverType() override { return driverType; }
    // With physics on the body's velocity, otherwise the forward axis at the signed speed.
    Engine::Vector3 GetVelocity() override;

    // ---- Driving (player and AI) ----
    void UpdateTorque(float axisValue);
    void UpdateTurn(float axisValue);
    void StartBraking();
    void StopBraking();

    // ---- Motion modes ----
    // One pass of the mode loop: physics on near the tracked camera (or the origin without one).
    void UpdatePhysicsMode();
    void EnablePhysicsMode();
    void DisablePhysicsMode();
    void ActivateTriggers();
    void DeactivateTriggers();
    // The first on-screen camera the engine lists, or null.
    static Engine::Camera* FirstCamera();

    // ---- AI ----
    // The provider lives as long as the car.
    void SetOwnedNavigationProvider(std::unique_ptr<INavigationProvider> provider);
    // Picks the next goal: from the provider, or a wander point with ground under it.
    void UpdateTargetPosition();
    // One steering decision toward the goal: throttle, turn, brake and the reverse hysteresis.
    void UpdateMovementInput();
    // Whether anything on `obstacleLayers` stands in the speed-scaled box ahead; sets `obstacleType`.
    bool CheckObstacleInTheWay();
    float GetVelocityCausedDetectionSizeReduction() const;
    // The box the last query used (or would use now), in world space.
    Engine::Vector3 ObstacleBoxCenter() const;
    Engine::Vector3 ObstacleBoxHalfExtents() const;
    // One tick of the AI loop; false when the car was destroyed by it.
    bool AiTick();
    bool aiLoopRunning() const { return aiLoop_ != 0 && IsRoutineRunning(aiLoop_); }

    // ---- Far-car motion ----
    static constexpr int kMaxStuckTicks = 150;
    // Kinematic steps per second at this distance from the camera.
    static float KinematicRateAt(float distance);
    // One kinematic step of dt seconds: move, turn, then the speed model and the ground.
    void KinematicStep(float dt);
    void UpdatePositionToGround();
    void UpdateRotationToGround();
    bool kinematicRoutineRunning() const { return kinematicLoop_ != 0 && IsRoutineRunning(kinematicLoop_); }

    // ---- Damage and destruction ----
    static constexpr const char* kExplodeTimeKey = "Vehicles.Wheeled.ExplodeTime";
    static constexpr const char* kDestroyTimeKey = "Vehicles.Wheeled.DestroyTime";
    static constexpr float kDespawnDistance = 150.0f;
    // Black body and wheels for a wreck; the authored paint otherwise.
    void SetDestroyedLook(bool destroyed);
    void AbortDeath();
    // "intact", "burning" or "exploded".
    std::string DamageState() const;
    bool despawnRoutineRunning() const { return despawnLoop_ != 0 && IsRoutineRunning(despawnLoop_); }
    void OnCollisionEnter(const Engine::Collision& collision) override;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    // WheeledVehicleDriving.cpp
    void MeasureStep();
    void UpdateEngineAudio(float step);
    void OnTimePaused();
    void OnTimeResumed();

    // WheeledVehiclePlayer.cpp
    void PlayerFixedInput();
    void SwingCamera(float step);
    void OnBrakePressed();
    void OnBrakeReleased();
    void RegisterBrakeListeners(bool add);

    // WheeledVehicleAI.cpp
    void AiStart();
    // False (the car is destroyed) when the provider has no way onward.
    bool TakeGoalFromProvider();
    Engine::Routine AiLoop();

    // WheeledVehicleKinematic.cpp
    Engine::Routine KinematicMovement();

    // WheeledVehicleDamage.cpp
    void StartDeath(const std::string& instigator, bool instant);
    Engine::Routine DeathSequence(std::string instigator, bool instant);
    Engine::Routine DespawnWhenFar();
    void StartDespawnWatch();
    void StopDespawnWatch();
    void SetFire(bool on);

    // WheeledVehicleModes.cpp
    Engine::Routine PhysicsModeLoop();
    Engine::Rigidbody* PresentBody() const;
    void SetEngineAudioEnabled(bool enabled);

    void RegisterPauseListeners(bool add);
    void OverspeedDestroy();

    Engine::Signal<Units::IUnit*> onHealthUpdated_;
    Engine::Signal<Units::IUnit*> onKilled_;
    // The template's body until the first mode pass removes it.
    Engine::Handle<Engine::Rigidbody> templateBody_;
    bool listensToBrakes_ = false;
    Engine::RoutineId aiLoop_ = 0;
    Engine::RoutineId kinematicLoop_ = 0;
    Engine::RoutineId despawnLoop_ = 0;
    std::unique_ptr<INavigationProvider> ownedProvider_;
};

}  // namespace Keltra::Vehicles
