#pragma once

namespace Keltra::Input {

// Maps the vehicle touch buttons ("VehicleAcceleratePressed", "VehicleBrakeReleased", ...) onto the input
// system's widget movement axis: accelerate y = 1, brake y = -1, left x = -1, right x = 1; a release sets
// its axis to 0 even while the opposite button is held.
class VehicleInputBinding {
public:
    // Called by the input system when it is created; registering again changes nothing.
    static void Init();

    static inline float currentXAxis = 0.0f;
    static inline float currentYAxis = 0.0f;
};

}  // namespace Keltra::Input
