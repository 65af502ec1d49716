#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/input/PointerEvent.h"

namespace Keltra::Input {

// Raises "CommonInputPointerDown" and "CommonInputPointerUp" (both EventArgs<Engine::Vector2>, the screen
// position, y up) for every pointer the input layer sees: each finger, and the mouse while it does not stand
// in for a finger. It listens below the UI on purpose: a catcher behind the HUD would never hear presses that
// land on the joystick or the look pad. The tap detector and the developer gesture listen to these; release
// builds raise neither, so both stay inert there. Put it on a persistent object next to the input system.
class ScreenPointerWatcher : public Engine::Behaviour {
public:
    static constexpr const char* kPointerDownEvent = "CommonInputPointerDown";
    static constexpr const char* kPointerUpEvent = "CommonInputPointerUp";

    const char* TypeName() const override { return "ScreenPointerWatcher"; }
    static void Reflect(Engine::Reflector<ScreenPointerWatcher>&) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPointer(const Engine::PointerEvent& pointer);
};

}  // namespace Keltra::Input
