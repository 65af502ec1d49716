#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace Keltra::Props {

// The camera boom of the third-person view, on the character's and each vehicle's camera rig. After every
// other update it turns to the input system's control rotation (so the look pad and the vehicles' camera
// swing move the view) and keeps its first child, the camera target, on the line behind the pivot at
// `armLength`. With `checkCollision` a sphere cast along that line pulls the target in front of scenery and
// eases it back out.
class SpringArm : public Engine::Behaviour {
public:
    // The target's distance behind the pivot is the smaller of `armLength` and the larger of
    // `minimumArmLength` and the free length.
    bool useControllRotation = true;
    float armLength = 2.0f;
    // Extra rotation of the arm itself (degrees), not passed on to the target.
    Engine::Vector3 targetRotationOffset;
    // The arm's pitch at full control pitch; a negative value acts as its absolute value.
    float xLimit = 89.0f;
    bool checkCollision = false;
    // Hits on `selfTransform`'s own colliders, and on objects farther than five arm lengths, never shorten
    // it.
    bool ignoreSelf = true;
    Engine::Handle<Engine::Transform> selfTransform;
    float radius = 0.6f;
    float cameraMovementSpeed = 10.0f;
    float minimumArmLength = 0.4f;

    static constexpr int kHitBufferSize = 3;

    const char* TypeName() const override { return "SpringArm"; }
    static void Reflect(Engine::Reflector<SpringArm>& r);

    // Runs after the other late updates, so it sees this frame's control rotation and camera swing.
    int ExecutionOrder() const override { return 1000; }
    void Awake() override;
    void LateUpdate() override;

    bool initialized() const { return initialized_; }
    float collisionDistance() const { return collisionDistance_; }
    Engine::Transform* targetObject() const { return targetObject_.Get(); }

private:
    float ArmDistance() const;
    // Where the target belongs this frame: behind the pivot along the arm.
    Engine::Vector3 TargetPosition() const;

    bool initialized_ = false;
    bool selfTransformSet_ = false;
    Engine::Handle<Engine::Transform> targetObject_;
    float collisionDistance_ = 0.0f;
    Engine::Vector3 position_;
    Engine::Vector3 currentRotation_;
    std::array<Engine::RaycastHit, kHitBufferSize> hitResults_{};
    int hits_ = 0;
};

}  // namespace Keltra::Props
