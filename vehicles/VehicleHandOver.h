#pragma once
#include "engine/math/Vector3.h"

class IControllable;
namespace Keltra::Interactions {
class IInteractable;
}

namespace Keltra::Vehicles {

// What every vehicle the player takes does the same way: the request to be possessed, the camera and the
// interaction prompt on possession, the hand-back when it is destroyed with the player inside, and the camera
// swinging behind the vehicle's heading.
class VehicleHandOver {
public:
    // The camera follows only above walking pace and leaves small heading errors alone.
    static constexpr float kSwingMinSpeed = 1.0f;
    static constexpr float kSwingDeadAngle = 2.0f;
    static constexpr float kSwingRate = 5.0f;

    // Asks possession for `vehicle`, then tells the interaction's listeners.
    static void RequestPossession(IControllable* vehicle, Interactions::IInteractable* interactable);
    // Just possessed: the control rotation starts at `controlRotation` and the vehicle is no longer offered.
    static void AnnouncePossessed(Interactions::IInteractable* vehicle,
                                  const Engine::Vector3& controlRotation);
    // Destroyed while possessed during play: possession lets go of it, and the vehicle is released if it
    // still holds the player.
    static void HandBackOnDestroy(IControllable& vehicle, const bool& isPossessed);

    // The yaw (degrees) to add to the control rotation this step so the camera swings toward `heading` (any
    // direction; only its horizontal part counts): none at `speed` up to walking pace, while the look pad is
    // dragged, or within the dead angle.
    static float CameraSwingYaw(const Engine::Vector3& heading, float speed, float step);
    // Adds that yaw to the control rotation.
    static void SwingCamera(const Engine::Vector3& heading, float speed, float step);
};

}  // namespace Keltra::Vehicles
