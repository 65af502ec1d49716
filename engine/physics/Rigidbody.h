#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class btRigidBody;
class btCollisionShape;

namespace Engine {

class Collider;
class PhysicsWorld;
struct BodyState;

// How AddForce and friends read their vector: a force (N) or an acceleration applied over the next step, or
// an impulse (N·s) or a velocity change applied at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// A simulated body. Its shape is the compound of the enabled, non-trigger colliders on its object and below
// (not below another body). `drag` and `angularDrag` damp per step: v *= 1 - drag * dt.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;
    const char* TypeName() const override { return "Rigidbody"; }

    float mass() const { return mass_; }
    void SetMass(float mass);
    float drag() const { return drag_; }
    void SetDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // In the object's local space. Computed from the colliders until set.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Radians per second.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& angularVelocity);
    // The body's pose as the simulation has it.
    Vector3 position() const;
    Quaternion rotation() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    // Moves the body to the pose at the next step (a kinematic body carries what it pushes along).
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector<Rigidbody>& r);

    // The physics world's data of this body (see PhysicsState.h).
    BodyState& physicsState() const { return *state_; }

private:
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    std::unique_ptr<BodyState> state_;
};

}  // namespace Engine
