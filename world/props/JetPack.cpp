/*
 * Turns stick and lift input into a force on the character's body and into matching flames, sound
 * and wing angles. Awake only listens for the equip event; OnJetPackEquipped then captures the
 * body, starts the effects and adds the lift listeners. From there `thrustAxis` is the shared
 * input: lift events write its y, FixedUpdate writes x and z, and the effect, wing and force steps
 * read it. OnDestroy removes whichever listeners were added.
 */
#include "world/props/JetPack.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(JetPack, "JetPack");

namespace {
using Engine::Mathf;
using Engine::Vector3;
using Events::EventSystem;
using Events::Listener;

// Maps `value` from [-1, 1] onto [from, to], unclamped: the stick never leaves that range anyway.
float Remap(float value, float from, float to) {
    // The ends may be given in falling order, which inverts the mapping: Remap(1, 10, -10) is 10 +
    // 1 * -20 = -10, while an input of 0 lands midway, at 0.
    return from + (value + 1.0f) * 0.5f * (to - from);
}
float Toward(float current, float target, float fraction) {
    return current + (target - current) * Mathf::Clamp01(fraction);
}
}  // namespace

void JetPack::Reflect(Engine::Reflector<JetPack>& r) {
    r.Field("WingPivotTransform", &JetPack::WingPivotTransform)
        .Field("leftEngineParticles", &JetPack::leftEngineParticles)
        .Field("rightEngineParticles", &JetPack::rightEngineParticles)
        .Field("audioSource", &JetPack::audioSource)
        .Field("flyThrustStrength", &JetPack::flyThrustStrength)
        .Field("maxPowerParticleLifeTime", &JetPack::maxPowerParticleLifeTime)
        .Field("minPowerParticleLifeTime", &JetPack::minPowerParticleLifeTime)
        .Field("particleLifeTimeChangeSpeed", &JetPack::particleLifeTimeChangeSpeed)
        .Field("minVolume", &JetPack::minVolume)
        .Field("maxVolume", &JetPack::maxVolume)
        .Field("volumeChangeSpeed", &JetPack::volumeChangeSpeed)
        .Field("minWingAngleForwardBack", &JetPack::minWingAngleForwardBack)
        .Field("maxWingAngleForwardBack", &JetPack::maxWingAngleForwardBack)
        .Field("minWingAngleLeftRight", &JetPack::minWingAngleLeftRight)
        .Field("maxWingAngleLeftRight", &JetPack::maxWingAngleLeftRight)
        .Field("wingAngleChangeSpeedForwardBack", &JetPack::wingAngleChangeSpeedForwardBack)
        .Field("wingAngleChangeSpeedLeftRight", &JetPack::wingAngleChangeSpeedLeftRight);
}

void JetPack::Awake() {
    // These pointers lead into the particle systems and are taken only here, so a system assigned
    // after Awake would play but not have its lifetime driven.
    if (auto* left = leftEngineParticles.Get()) leftEngineMainModule_ = &left->main;
    if (auto* right = rightEngineParticles.Get()) rightEngineMainModule_ = &right->main;
    EventSystem::RegisterEventListener(GameEvent::JetPackEquipped,
                                       Listener::Of(this, &JetPack::OnJetPackEquipped));
}

void JetPack::OnDestroy() {
    EventSystem::UnRegisterEventListener(GameEvent::JetPackEquipped,
                                         Listener::Of(this, &JetPack::OnJetPackEquipped));
    // The lift listeners exist only once a body was taken, so they are removed only in that case.
    if (hasTarget) RegisterLiftListeners(false);
}

// Both branches must list the same four event and handler pairs; one missing from the second would
// stay registered after OnDestroy.
void JetPack::RegisterLiftListeners(bool on) {
    if (on) {
        EventSystem::RegisterEventListener(GameEvent::LiftUpPressed,
                                           Listener::Of(this, &JetPack::OnLiftUpPressed));
        EventSystem::RegisterEventListener(GameEvent::LiftUpReleased,
                                           Listener::Of(this, &JetPack::OnLiftUpReleased));
        EventSystem::RegisterEventListener(GameEvent::LiftDownPressed,
                                           Listener::Of(this, &JetPack::OnLiftDownPressed));
        EventSystem::RegisterEventListener(GameEvent::LiftDownReleased,
                                           Listener::Of(this, &JetPack::OnLiftDownReleased));
        return;
    }
    EventSystem::UnRegisterEventListener(GameEvent::LiftUpPressed,
                                         Listener::Of(this, &JetPack::OnLiftUpPressed));
    EventSystem::UnRegisterEventListener(GameEvent::LiftUpReleased,
                                         Listener::Of(this, &JetPack::OnLiftUpReleased));
    EventSystem::UnRegisterEventListener(GameEvent::LiftDownPressed,
                                         Listener::Of(this, &JetPack::OnLiftDownPressed));
    EventSystem::UnRegisterEventListener(GameEvent::LiftDownReleased,
                                         Listener::Of(this, &JetPack::OnLiftDownReleased));
}

void JetPack::OnJetPackEquipped() {
    // One body per device; a device on its way out takes none.
    if (hasTarget || gameObject()->IsDestroyPending()) return;
    // A failed check leaves `hasTarget` false, so a later equip event can try again.
    if (!Player::IsCharacterSet()) return;
    PlayerCharacter* character = Player::currentCharacter.Get();
    Engine::Rigidbody* body = character ? character->rigidbody.Get() : nullptr;
    if (!body) return;
    targetRigidbody = body;
    targetTransform = body->transform();
    // Nothing clears this flag again, so the pack keeps this body for the rest of its life.
    hasTarget = true;
    if (auto* left = leftEngineParticles.Get()) left->Play();
    if (auto* right = rightEngineParticles.Get()) right->Play();
    if (auto* audio = audioSource.Get()) audio->Play();
    RegisterLiftListeners(true);
}

void JetPack::FixedUpdate() {
    if (!hasTarget) return;
    Engine::Rigidbody* body = targetRigidbody.Get();
    Engine::Transform* axes = targetTransform.Get();
    if (!body || !axes) return;
    const float dt = Engine::Time::fixedDeltaTime();

    // The stick overwrites x and z on each step, while y keeps what the last lift event set until
    // another one changes it.
    thrustAxis.x = Input::InputSystem::xAxisMovement;
    thrustAxis.z = Input::InputSystem::yAxisMovement;
    // The magnitude covers lift and stick alike and is taken before the ground check, so the stick
    // raises flames and volume even while standing.
    UpdateEffects(dt, thrustAxis.magnitude() > 0.0f);
    UpdateWings(dt);

    finalThrust = Vector3::Scale(flyThrustStrength, thrustAxis);
    const PlayerCharacter* character = Player::currentCharacter.Get();
    // With no current character this check is skipped and the horizontal thrust stays.
    if (character && character->IsOnGround()) {
        finalThrust.x = 0.0f;
        finalThrust.z = 0.0f;
    }
    // The last term offsets the body's weight: a mass of 80 adds 80 * 9.81 = 784.8. It acts along
    // the character's own up axis, so it cancels gravity fully only while the body is upright.
    const Vector3 force = axes->right() * finalThrust.x + axes->up() * finalThrust.y +
                          axes->forward() * finalThrust.z + axes->up() * (body->mass() * kGravity);
    body->AddForce(force, Engine::ForceMode::Force);
}

void JetPack::UpdateEffects(float dt, bool anyInput) {
    // Lifetime and volume start at 0, so after equipping they rise gradually even without input.
    // With a 0.02 s step and a speed of 1, the first idle step takes the lifetime from 0 to 0.012
    // on its way to 0.6.
    currentParticleLifeTime =
        Toward(currentParticleLifeTime, anyInput ? maxPowerParticleLifeTime : minPowerParticleLifeTime,
               dt * particleLifeTimeChangeSpeed);
    currentVolume = Toward(currentVolume, anyInput ? maxVolume : minVolume, dt * volumeChangeSpeed);
    // The main modules live in the particle systems, so they are asked only while those do.
    if (leftEngineParticles.Get() && leftEngineMainModule_)
        leftEngineMainModule_->startLifetime = currentParticleLifeTime;
    if (rightEngineParticles.Get() && rightEngineMainModule_)
        rightEngineMainModule_->startLifetime = currentParticleLifeTime;
    if (auto* audio = audioSource.Get()) audio->volume = currentVolume;
}

void JetPack::UpdateWings(float dt) {
    // The limits are passed maximum first, so a full forward stick gives the minimum angle, -10 by
    // default, while the roll below runs the other way round. A centred stick gives the middle of
    // the two limits, which is level only if they are symmetric.
    const float pitch = Remap(thrustAxis.z, maxWingAngleForwardBack, minWingAngleForwardBack);
    const float roll = Remap(thrustAxis.x, minWingAngleLeftRight, maxWingAngleLeftRight);
    currentWingAngleForwardBack =
        Toward(currentWingAngleForwardBack, pitch, dt * wingAngleChangeSpeedForwardBack);
    currentWingAngleLeftRight = Toward(currentWingAngleLeftRight, roll, dt * wingAngleChangeSpeedLeftRight);
    // The whole local rotation is replaced, so any other turn given to the pivot is lost on the
    // next step.
    if (Engine::Transform* pivot = WingPivotTransform.Get())
        pivot->SetLocalRotation(
            Engine::Quaternion::Euler(currentWingAngleForwardBack, 0.0f, currentWingAngleLeftRight));
}

}  // namespace Keltra::Props
