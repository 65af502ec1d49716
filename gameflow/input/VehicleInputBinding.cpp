/*
 * Turns eight vehicle button events into one two-part movement axis. Each handler changes one
 * static component and Apply then sends both, so steering does not disturb the throttle. Init has
 * to run before the events have an effect here.
 */
#include "gameflow/input/VehicleInputBinding.h"

#include "framework/events/EventSystem.h"
#include "gameflow/input/InputSystem.h"

namespace Keltra::Input {

using Events::EventSystem;
using Events::Listener;

namespace {

// Accelerate followed by left sends (0, 1) and then (-1, 1); releasing accelerate while still
// turning sends (-1, 0).
void Apply() {
    InputSystem::SetPlayerInputMovementAxis(VehicleInputBinding::currentXAxis,
                                            VehicleInputBinding::currentYAxis);
}

void OnAcceleratePressed() {
    VehicleInputBinding::currentYAxis = 1.0f;
    Apply();
}
void OnAccelerateReleased() {
    VehicleInputBinding::currentYAxis = 0.0f;
    Apply();
}
void OnBrakePressed() {
    VehicleInputBinding::currentYAxis = -1.0f;
    Apply();
}
void OnBrakeReleased() {
    VehicleInputBinding::currentYAxis = 0.0f;
    Apply();
}
void OnTurnLeftPressed() {
    VehicleInputBinding::currentXAxis = -1.0f;
    Apply();
}
void OnTurnLeftReleased() {
    VehicleInputBinding::currentXAxis = 0.0f;
    Apply();
}
void OnTurnRightPressed() {
    VehicleInputBinding::currentXAxis = 1.0f;
    Apply();
}
void OnTurnRightReleased() {
    VehicleInputBinding::currentXAxis = 0.0f;
    Apply();
}

}  // namespace

// Events are matched by their text, so a name changed only on the raising side silences that
// button without a compile error. The handlers are plain functions and need no object to stay
// alive.
void VehicleInputBinding::Init() {
    EventSystem::RegisterEventListener("VehicleAcceleratePressed", Listener::Of(&OnAcceleratePressed));
    EventSystem::RegisterEventListener("VehicleAccelerateReleased", Listener::Of(&OnAccelerateReleased));
    EventSystem::RegisterEventListener("VehicleBrakePressed", Listener::Of(&OnBrakePressed));
    EventSystem::RegisterEventListener("VehicleBrakeReleased", Listener::Of(&OnBrakeReleased));
    EventSystem::RegisterEventListener("VehicleTurnLeftPressed", Listener::Of(&OnTurnLeftPressed));
    EventSystem::RegisterEventListener("VehicleTurnLeftReleased", Listener::Of(&OnTurnLeftReleased));
    EventSystem::RegisterEventListener("VehicleTurnRightPressed", Listener::Of(&OnTurnRightPressed));
    EventSystem::RegisterEventListener("VehicleTurnRightReleased", Listener::Of(&OnTurnRightReleased));
}

}  // namespace Keltra::Input
