/*
 * Holds the possession and camera steps that vehicles share, as static functions without state of
 * their own. A vehicle requests possession, announces it once it is granted, swings the camera
 * while driven and hands itself back when destroyed. The functions reach the rest of the game
 * through global events and the input system's control rotation.
 */
#include "vehicles/VehicleHandOver.h"

#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "gameflow/game/IControllable.h"
#include "gameflow/game/IInteractable.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/input/TouchTrackInput.h"

namespace Keltra::Vehicles {

using Events::EventSystem;
using Input::InputSystem;

void VehicleHandOver::RequestPossession(IControllable* vehicle, Interactions::IInteractable* interactable) {
    EventSystem::CallEvent(GameEvent::PossessControllable,
                           PossessControllableEventArgs(vehicle, false, false));
    // Invoked after the possession event has been sent; `interactable` must not be null.
    interactable->OnInteracted.Invoke(interactable);
}

void VehicleHandOver::AnnouncePossessed(Interactions::IInteractable* vehicle,
                                        const Engine::Vector3& controlRotation) {
    InputSystem::SetControllRotation(controlRotation);
    // The out-of-range event is reused to withdraw the prompt, although the player has not walked
    // away.
    EventSystem::CallEvent(GameEvent::InteractableOutOfRange,
                           Events::EventArgs<Interactions::IInteractable*>(vehicle));
}

// `isPossessed` is a reference to the vehicle's own flag, so the second test sees a release made
// during the event. A copy would still read true and Unpossessed would run twice.
void VehicleHandOver::HandBackOnDestroy(IControllable& vehicle, const bool& isPossessed) {
    if (!isPossessed || !Engine::Application::isPlaying() || Engine::Application::isQuitting()) return;
    EventSystem::CallEvent(GameEvent::UnPossessControllable,
                           PossessControllableEventArgs(&vehicle, false, false));
    // Possession calls Unpossessed when it held the vehicle; otherwise the vehicle lets go itself.
    if (isPossessed) vehicle.Unpossessed();
}

float VehicleHandOver::CameraSwingYaw(const Engine::Vector3& heading, float speed, float step) {
    if (speed <= kSwingMinSpeed || Input::TouchTrackInput::isTracking) return 0.0f;
    const Engine::Vector3 cameraHeading =
        Engine::Quaternion::Euler(0.0f, InputSystem::ControllRotation().y, 0.0f) * Engine::Vector3::forward();
    const Engine::Vector3 flat = Engine::Vector3::ProjectOnPlane(heading, Engine::Vector3::up()).normalized();
    const float angle = Engine::Vector3::SignedAngle(cameraHeading, flat, Engine::Vector3::up());
    // Proportional, so the swing slows as the error shrinks: 10 degrees off with a step of 0.02
    // gives 10 * 5 * 0.02 = 1 degree. A step above 0.2 would overshoot the heading.
    if (angle > kSwingDeadAngle || angle < -kSwingDeadAngle) return angle * kSwingRate * step;
    return 0.0f;
}

void VehicleHandOver::SwingCamera(const Engine::Vector3& heading, float speed, float step) {
    const float yaw = CameraSwingYaw(heading, speed, step);
    if (yaw != 0.0f) InputSystem::AddControllRotation(Engine::Vector3{0.0f, yaw, 0.0f});
}

}  // namespace Keltra::Vehicles
