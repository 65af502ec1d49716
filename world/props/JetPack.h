#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

namespace Keltra::Props {

// The jetpack the player character wears once equipped: it takes the character's body on "JetPackEquipped"
// and from then on, every fixed step, cancels gravity on it and pushes it along the character's axes by
// `flyThrustStrength` times the input (lift buttons up and down; the movement stick only in the air). The
// flames, the engine volume and the wing flaps follow the input.
class JetPack : public Engine::Behaviour {
public:
    // The world's gravity, cancelled on the character's body.
    static constexpr float kGravity = 9.81f;

    Engine::Handle<Engine::Transform> WingPivotTransform;
    Engine::Handle<Engine::ParticleSystem> leftEngineParticles;
    Engine::Handle<Engine::ParticleSystem> rightEngineParticles;
    Engine::Handle<Engine::AudioSource> audioSource;
    // Per axis: x sideways, y vertical, z forward.
    Engine::Vector3 flyThrustStrength;
    float maxPowerParticleLifeTime = 1.2f;
    float minPowerParticleLifeTime = 0.6f;
    float particleLifeTimeChangeSpeed = 1.0f;
    float minVolume = 0.4f;
    float maxVolume = 1.0f;
    float volumeChangeSpeed = 1.0f;
    float minWingAngleForwardBack = -10.0f;
    float maxWingAngleForwardBack = 10.0f;
    float minWingAngleLeftRight = -10.0f;
    float maxWingAngleLeftRight = 10.0f;
    float wingAngleChangeSpeedForwardBack = 2.0f;
    float wingAngleChangeSpeedLeftRight = 2.0f;

    // Run-time state.
    Engine::Vector3 thrustAxis;
    Engine::Vector3 finalThrust;
    float currentParticleLifeTime = 0.0f;
    float currentVolume = 0.0f;
    float currentWingAngleForwardBack = 0.0f;
    float currentWingAngleLeftRight = 0.0f;
    Engine::Handle<Engine::Rigidbody> targetRigidbody;
    Engine::Handle<Engine::Transform> targetTransform;
    bool hasTarget = false;

    const char* TypeName() const override { return "JetPack"; }
    static void Reflect(Engine::Reflector<JetPack>& r);

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    void OnJetPackEquipped();
    void OnLiftUpPressed() { thrustAxis.y = 1.0f; }
    void OnLiftUpReleased() { thrustAxis.y = 0.0f; }
    void OnLiftDownPressed() { thrustAxis.y = -1.0f; }
    void OnLiftDownReleased() { thrustAxis.y = 0.0f; }

private:
    void RegisterLiftListeners(bool on);
    void UpdateEffects(float dt, bool anyInput);
    void UpdateWings(float dt);

    Engine::ParticleSystem::MainModule* leftEngineMainModule_ = nullptr;
    Engine::ParticleSystem::MainModule* rightEngineMainModule_ = nullptr;
};

}  // namespace Keltra::Props
