#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Collider;
class PhysicsWorld;
class Rigidbody;
struct WheelState;

// The suspension spring: force = spring × (rest extension − extension) − damper × extension speed. The rest
// extension is `targetPosition` of the way from full extension (0) to full compression (1).
struct WheelSpring {
    float spring = 35000.0f;
    float damper = 4500.0f;
    float targetPosition = 0.5f;

    static void Reflect(Reflector<WheelSpring>& r) {
        r.Field("spring", &WheelSpring::spring)
            .Field("damper", &WheelSpring::damper)
            .Field("targetPosition", &WheelSpring::targetPosition);
    }
};

// A raycast wheel on the nearest body above it. Each fixed step, while enabled and on a dynamic body, it
// casts from the suspension top (`center`) down the wheel's up axis over suspensionDistance + radius and
// pushes the body at the contact: the spring and damper, the drive (motorTorque / radius), the brake and the
// sideways grip, all limited by the friction coefficients times the wheel's load. A disabled wheel keeps its
// values and applies nothing. A brake stops the wheel's contact without overshooting, so a braked car comes
// to rest and stays.
class WheelCollider : public Behaviour {
public:
    WheelCollider();
    ~WheelCollider() override;
    const char* TypeName() const override { return "WheelCollider"; }

    float radius = 0.5f;
    float mass = 20.0f;
    Vector3 center;
    float suspensionDistance = 0.3f;
    WheelSpring suspensionSpring;
    float forwardFriction = 1.0f;
    float sidewaysFriction = 1.0f;

    float motorTorque = 0.0f;  // N·m, signed
    float brakeTorque = 0.0f;  // N·m, not negative
    float steerAngle = 0.0f;   // degrees about the wheel's up axis, positive to the right

    // Wheel centre and rotation (body × steer × spin). A disabled wheel shows the spring's rest extension, an
    // airborne one hangs fully extended.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    bool isGrounded() const;
    float rpm() const;
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector<WheelCollider>& r);

    // The physics world's data of this wheel (see PhysicsState.h).
    WheelState& physicsState() const { return *state_; }

private:
    std::unique_ptr<WheelState> state_;
};

}  // namespace Engine
