/*
 * While enabled, republishes the engine's pointer presses and lifts as bus events that carry the
 * screen position. The connection is compiled in only where TOLVARAN_RELEASE is not defined.
 */
#include "gameflow/input/ScreenPointerWatcher.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/input/InputManager.h"
#include "framework/events/EventSystem.h"

namespace Keltra::Input {

TOLVARAN_COMPONENT(ScreenPointerWatcher, "ScreenPointerWatcher");

void ScreenPointerWatcher::OnEnable() {
#ifndef TOLVARAN_RELEASE
    Engine::InputManager::Current().pointerEvent.Connect(this, &ScreenPointerWatcher::OnPointer);
#endif
}

void ScreenPointerWatcher::OnDisable() {
#ifndef TOLVARAN_RELEASE
    // Checked for null at both stages, so disabling does nothing once the runtime or its input
    // manager is gone.
    if (auto* input = Engine::Runtime::Current()
                          ? Engine::Runtime::Current()->GetSystem<Engine::InputManager>()
                          : nullptr)
        input->pointerEvent.Disconnect(this, &ScreenPointerWatcher::OnPointer);
#endif
}

void ScreenPointerWatcher::OnPointer(const Engine::PointerEvent& pointer) {
    // Moves have to be dropped first, because the choice below reports everything except Down as a
    // lift.
    if (pointer.type == Engine::PointerEvent::Type::Move) return;
    const Events::EventArgs<Engine::Vector2> args(pointer.position);
    Events::EventSystem::CallEvent(
        pointer.type == Engine::PointerEvent::Type::Down ? kPointerDownEvent : kPointerUpEvent, args);
}

}  // namespace Keltra::Input
