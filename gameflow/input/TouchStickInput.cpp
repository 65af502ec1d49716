/*
 * Turns the followed finger's offset from its landing point into a movement axis, with the ring
 * and knob showing it. The base class drives the sequence: a press places the ring, Update writes
 * the axis while the touch lasts, and the end of the touch zeroes it and starts a routine that
 * eases the ring back.
 */
#include "gameflow/input/TouchStickInput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"
#include "gameflow/input/InputSystem.h"

namespace Keltra::Input {

TOLVARAN_COMPONENT(TouchStickInput, "TouchStickInput");

void TouchStickInput::Reflect(Engine::Reflector<TouchStickInput>& r) {
    ReflectArea(r);
    r.Field("maxKnobRange", &TouchStickInput::maxKnobRange);
    r.Field("deadZone", &TouchStickInput::deadZone);
    r.Field("returnSpeed", &TouchStickInput::returnSpeed);
    r.Field("knob", &TouchStickInput::knob);
    r.Field("ring", &TouchStickInput::ring);
    r.Field("knobImageRef", &TouchStickInput::knobImageRef);
    r.Field("ringImageRef", &TouchStickInput::ringImageRef);
    r.Field("defaultKnobSprite", &TouchStickInput::defaultKnobSprite);
    r.Field("activeKnobSprite", &TouchStickInput::activeKnobSprite);
    r.Field("defaultRingSprite", &TouchStickInput::defaultRingSprite);
    r.Field("activeRingSprite", &TouchStickInput::activeRingSprite);
}

void TouchStickInput::Start() {
    // Read before a touch moves the ring; taken later, home would be wherever a finger had put it.
    if (auto* r = ring.Get()) defaultReturnPosition = r->position();
    TouchInputArea::Start();
}

void TouchStickInput::ShowSprites(bool active) {
    if (auto* image = knobImageRef.Get()) image->SetSprite(active ? activeKnobSprite : defaultKnobSprite);
    if (auto* image = ringImageRef.Get()) image->SetSprite(active ? activeRingSprite : defaultRingSprite);
}

void TouchStickInput::OnInputStart() {
    if (auto* r = ring.Get()) r->SetPosition(touchStartPosition);
    ShowSprites(true);
}

void TouchStickInput::Update() {
    TouchInputArea::Update();
    if (!IsTouching()) return;
    // With a range of 65, a finger 130 units to the right gives offset (65, 0) and axis (1, 0);
    // one 13 units up gives axis (0, 0.2). The range divides below, so it must not be 0.
    const Engine::Vector2 offset = Engine::Vector2::ClampMagnitude(
        {touchCurrentPosition.x - touchStartPosition.x, touchCurrentPosition.y - touchStartPosition.y},
        maxKnobRange);
    if (auto* k = knob.Get()) k->SetPosition(touchStartPosition + Engine::Vector3(offset.x, offset.y, 0.0f));
    inputAxis = offset / maxKnobRange;
    // An axis of (0.04, 0.05) sums to 0.09 and is sent as zero, while inputAxis keeps the
    // unfiltered value.
    if (Engine::Mathf::Abs(inputAxis.x) + Engine::Mathf::Abs(inputAxis.y) < deadZone)
        InputSystem::SetPlayerInputMovementAxis(0.0f, 0.0f);
    else
        InputSystem::SetPlayerInputMovementAxis(inputAxis);
}

void TouchStickInput::OnInputEnd() {
    Engine::Transform* r = ring.Get();
    if (auto* k = knob.Get(); k && r) k->SetPosition(r->position());
    InputSystem::SetPlayerInputMovementAxis(0.0f, 0.0f);
    ShowSprites(false);
    if (!r) return;
    // Stops a return still under way, so two routines never pull the ring at once.
    if (returnRoutine_) StopRoutine(returnRoutine_);
    returnRoutine_ = 0;
    if (gameObject()->activeInHierarchy() && !IsDestroyPending())
        returnRoutine_ = StartRoutine(ReturnRingRoutine());
    else
        r->SetPosition(defaultReturnPosition);
}

Engine::Routine TouchStickInput::ReturnRingRoutine() {
    while (!IsTouching()) {
        Engine::Transform* r = ring.Get();
        if (!r || Engine::Vector3::Distance(r->position(), defaultReturnPosition) <= kHomeTolerance) break;
        // At speed 1.5 a 0.02 s frame covers 3 percent of the remaining distance, so the ring
        // slows as it nears home. The clamp prevents overshoot in a long frame.
        const float t = Engine::Mathf::Clamp01(Engine::Time::deltaTime() * returnSpeed);
        r->SetPosition(r->position() + (defaultReturnPosition - r->position()) * t);
        co_await Engine::NextFrame();
    }
    returnRoutine_ = 0;
}

}  // namespace Keltra::Input
