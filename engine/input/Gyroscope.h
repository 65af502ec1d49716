#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

// The device's attitude. With an SDL gyro sensor the attitude integrates its rotation rate while enabled;
// without one it stays wherever SetAttitude put it, so tests and development tools can tilt the device.
class Gyroscope {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool hasSensor() const { return hasSensor_; }
    void SetHasSensor(bool hasSensor) { hasSensor_ = hasSensor; }

    Quaternion attitude() const { return attitude_; }
    void SetAttitude(Quaternion attitude) { attitude_ = attitude.normalized(); }

    // Radians per second about the engine's axes (x right, y up, z into the screen).
    Vector3 rotationRate() const { return rotationRate_; }
    void SetRotationRate(Vector3 rate) { rotationRate_ = rate; }
    // The SDL gyro reports a right-handed device frame (z out of the screen); our frame is left-handed with z
    // into the screen, so a counter-clockwise roll seen by the player is positive about z in both.
    static Vector3 FromSdlDeviceRate(float x, float y, float z) { return {-x, -y, z}; }

    // Advances the attitude by the rotation rate over `seconds` (nothing while disabled).
    void Integrate(float seconds);

private:
    bool enabled_ = false;
    bool hasSensor_ = false;
    Quaternion attitude_ = Quaternion::identity();
    Vector3 rotationRate_;
};

}  // namespace Engine
