#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/VehicleVocabulary.h"
#include "framework/units/IUnit.h"
#include "gameflow/game/IControllable.h"
#include "gameflow/game/IInteractable.h"

namespace Keltra::Vehicles {

// The player-flown helicopter. Its lift cancels gravity and adds the lift axis (Q and E); the steering axis
// sets the yaw rate outright and both movement axes tilt it; the rotors spin up to idle before it flies and
// run down after the player leaves, and it falls while they do. It keeps its rigid body all the time and is
// never driven by the AI.
//
// Split by responsibility: AirVerticalVehicle.cpp (creation, the contracts, health, death and destruction),
// AirVerticalVehicleFlight.cpp (possession, the rotor routines, the per-step flight, engine sound, input and
// collisions).
class AirVerticalVehicle : public Engine::Behaviour,
                           public IControllable,
                           public Interactions::IInteractable,
                           public Units::IUnit,
                           public IVehicle {
public:
    static constexpr const char* kUnitType = "Helicopter";
    // The physics world's gravity, which the lift cancels.
    static constexpr float kGravity = 9.81f;
    // Idle is reached from rest in 4 s, and left in as long.
    static constexpr float kSpinRatePerIdle = 0.25f;
    // Revolutions per minute to degrees per second.
    static constexpr float kRpmToDegreesPerSecond = 6.0f;
    static constexpr float kCrashSpeed = 8.0f;
    static constexpr float kFullBlastShare = 0.65f;
    static constexpr int32_t kBlastMaxTargets = 20;
    static constexpr double kBlastDelay = 0.05;
    static constexpr double kWreckDelay = 2.0;

    // ---- Authored ----
    float engineLiftForce = 1.5f;
    float forwardBackAngle = 10.0f;
    float leftRightAngle = 10.0f;
    float rotationSpeed = 1.0f;
    Engine::Handle<Engine::Rigidbody> rigidbody;
    Engine::Vector3 centerOfMassPosition;
    std::vector<Engine::Handle<Engine::Transform>> rotors;
    float idleRotorRpm = 150.0f;
    float maxRotorRpm = 300.0f;
    Engine::Handle<Engine::AudioSource> collisionAudioRef;
    Engine::Handle<Engine::AudioSource> engineAudio;
    float minAudioPitchShutdown = 0.5f;
    float minAudioPitchRunning = 0.8f;
    float maxAudioPitch = 1.2f;
    Engine::Handle<Engine::Camera> cameraRef;
    std::vector<Engine::Vector3> exitPoints;
    int32_t currentHealth = 100;
    int32_t maxHealth = 100;
    int32_t currentArmor = 0;
    int32_t maxArmor = 100;
    Engine::Vector3 healthBarOffset{0.0f, 1.8f, 0.0f};
    Engine::Handle<Engine::Transform> customShootingTarget;
    float explosionRadius = 15.0f;
    int32_t explosionMaxDamage = 100;
    Engine::Handle<Engine::ParticleSystem> explosionParticles;
    Engine::Handle<Engine::AudioSource> explosionAudioRef;
    std::string vehicleName = "Vehicle";
    float spawnClearanceRadius = 5.0f;

    // ---- Run-time ----
    Engine::Handle<Engine::Transform> transformRef;
    Engine::Vector3 targetRotation;
    Engine::Vector2 movementAxis;
    float liftAxis = 0.0f;
    bool isStarting = false;
    bool isShuttingDown = false;
    bool isRunning = false;
    float currentRotorRpm = 0.0f;
    bool isPossessed = false;

    const char* TypeName() const override { return "AirVerticalVehicle"; }
    static void Reflect(Engine::Reflector<AirVerticalVehicle>& r);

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
    std::string GetUnitType() const override { return kUnitType; }
    bool IsTargetable() const override { return currentHealth > 0; }
    Engine::Transform* GetShootingTarget() const override { return customShootingTarget.Get(); }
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
    // A second kill while the wreck is still burning changes nothing.
    void Kill(const std::string& killInstigator, const std::string& damageSource) override;

    // ---- IVehicle ----
    std::string GetName() override { return vehicleName; }
    Engine::GameObject* GetGameObject() override { return gameObject(); }
    float GetClearanceRadius() override { return spawnClearanceRadius; }
    const std::vector<Engine::Vector3>& GetExitPoints() override { return exitPoints; }
    void EnableAI() override {}
    void DisableAI() override {}
    // Helicopters have no AI pilot; traffic never asks.
    void SetNavigationProvider(INavigationProvider* provider) override;
    bool IsObstacleInTheWay() override { return false; }
    std::string GetObstacleType() override { return Car::ObstacleType::None; }
    std::string GetType() override { return VehicleType::AirVertical; }
    std::string GetDriverType() override { return DriverType::Player; }
    Engine::Vector3 GetVelocity() override;

    // ---- Rotors ----
    // Spin up to idle (ends at once when already starting or running); takes over from a shutdown.
    void StartUp();
    // Run down to a stop (ends at once when neither running nor starting); takes over from a start-up.
    void ShutDown();
    // "stopped", "starting", "running" or "shutting".
    const char* RotorState() const;
    // The engine sound's pitch and volume targets now.
    float TargetPitch() const;
    float TargetVolume(float pitch) const;
    bool isDying() const { return isDying_; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnDestroy() override;

private:
    // AirVerticalVehicleFlight.cpp
    Engine::Routine StartUpRoutine(uint32_t run);
    Engine::Routine ShutDownRoutine(uint32_t run);
    void UpdateSound();
    void SetEngineAudioEnabled(bool enabled);
    void OnLiftUpPressed();
    void OnLiftUpReleased();
    void OnLiftDownPressed();
    void OnLiftDownReleased();
    void RegisterLiftListeners(bool add);

    // AirVerticalVehicle.cpp
    void NotifyHealthUpdated();
    void StartDeath(const std::string& instigator);
    Engine::Routine DeathSequence(std::string instigator);

    Engine::Signal<Units::IUnit*> onHealthUpdated_;
    Engine::Signal<Units::IUnit*> onKilled_;
    // Each rotor routine ends as soon as a newer one starts, so a start-up, shutdown and start-up within one
    // frame never leave two routines spinning the rotors.
    uint32_t rotorRun_ = 0;
    bool listensToLift_ = false;
    bool isDying_ = false;
};

}  // namespace Keltra::Vehicles
