/*
 * Recognises a tap from pointer and UI button events and reports what lies under it. The down
 * handler records a start time, the up handler checks the elapsed time and the button flag, and
 * Pick casts from the current camera and raises the click event. The handlers share clickBegun, so
 * an up without an earlier down picks nothing.
 */
#include "gameflow/input/ClickHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "gameflow/game/Player.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/input/ScreenPointerWatcher.h"

namespace Keltra::Input {

TOLVARAN_COMPONENT(ClickHandler, "ClickHandler");

void ClickHandler::Reflect(Engine::Reflector<ClickHandler>& r) {
    r.Field("clickTime", &ClickHandler::clickTime);
}

void ClickHandler::Awake() {
    RegisterListeners(true);
}

void ClickHandler::OnDestroy() {
    RegisterListeners(false);
}

// Awake and OnDestroy share this one list, so an event added here is both registered and removed.
void ClickHandler::RegisterListeners(bool add) {
    auto reg = [add](const char* name, const Events::Listener& l) {
        if (add)
            Events::EventSystem::RegisterEventListener(name, l);
        else
            Events::EventSystem::UnRegisterEventListener(name, l);
    };
    reg(GameEvent::PointerDownOnUIButton, Events::Listener::Of(this, &ClickHandler::OnPointerDownOnUIButton));
    reg(GameEvent::PointerUpOnUIButton, Events::Listener::Of(this, &ClickHandler::OnPointerUpOnUIButton));
    reg(ScreenPointerWatcher::kPointerDownEvent,
        Events::Listener::Of(this, &ClickHandler::OnCommonInputPointerDown));
    reg(ScreenPointerWatcher::kPointerUpEvent,
        Events::Listener::Of(this, &ClickHandler::OnCommonInputPointerUp));
}

void ClickHandler::OnPointerDownOnUIButton() {
    pointerDownOnUIButton = true;
}

void ClickHandler::OnPointerUpOnUIButton() {
    pointerDownOnUIButton = false;
}

void ClickHandler::OnCommonInputPointerDown() {
    // A second down before the lift, such as another finger, keeps the first start time, so the
    // tap is measured from the first touch.
    if (clickBegun) return;
    startClickTime = Engine::Time::time();
    clickBegun = true;
}

void ClickHandler::OnCommonInputPointerUp(const Events::EventArgs<>* args) {
    auto* a = Events::ArgsAs<Events::EventArgs<Engine::Vector2>>(args);
    if (!a) return;
    if (!pointerDownOnUIButton && clickBegun && Engine::Time::time() - startClickTime < clickTime)
        Pick(a->value);
    // Cleared even when the press was too long or a button was held, so the next down starts a new
    // measurement.
    clickBegun = false;
}

void ClickHandler::Pick(Engine::Vector2 screenPosition) {
    Engine::Camera* camera = Player::currentCamera.Get();
    if (!InputSystem::IsInputEnabled() || !camera) return;
    const Engine::Vector3 point(screenPosition.x, screenPosition.y, 0.0f);
    lastRay = camera->ScreenPointToRay(point);
    // Emptied first so that a miss does not leave the previous tap's hit in this public member.
    lastHit = {};
    const bool hit = Engine::Physics::SphereCast(lastRay.origin, kPickRadius, lastRay.direction, lastHit,
                                                 Engine::Mathf::Infinity);
    // A miss still raises the event, with a null object, so listeners have to check for it.
    Engine::GameObject* clicked = hit && lastHit.collider ? lastHit.collider->gameObject() : nullptr;
    Events::EventSystem::CallEvent(GameEvent::ClickOnScreen, ClickedOnScreenEventArgs(point, clicked));
}

}  // namespace Keltra::Input
