// Far cars without a body: a simple speed model stepped less often the farther the car is from the camera,
// with the car kept on the ground and tilted to it by short rays.
#include <algorithm>
#include <cmath>

#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "framework/units/UsefulMath.h"
#include "vehicles/wheeled/WheeledVehicle.h"

namespace Keltra::Vehicles {

namespace {
constexpr float kSlowRateDistance = 200.0f;
constexpr float kFastRateDistance = 100.0f;
constexpr float kSlowRate = 2.0f;
constexpr float kFastRate = 10.0f;
constexpr float kGroundRayLength = 5.0f;
constexpr float kTiltRayLength = 0.5f;
constexpr float kTiltSideOffset = 1.0f;
}  // namespace

float WheeledVehicle::KinematicRateAt(float distance) {
    return Math::UsefulMath::Remap(distance, kSlowRateDistance, kFastRateDistance, kSlowRate, kFastRate);
}

Engine::Routine WheeledVehicle::KinematicMovement() {
    // A parked or abandoned car just stands.
    if (!aiEnabled) co_return;
    while (!physicsEnabled) {
        if (Engine::Camera* camera = FirstCamera())
            refreshRate = KinematicRateAt(
                Engine::Vector3::Distance(camera->transform()->position(), transform()->position()));
        const float dt = 1.0f / refreshRate;
        KinematicStep(dt);
        co_await Engine::WaitForSeconds(dt);
    }
}

void WheeledVehicle::KinematicStep(float dt) {
    TOLVARAN_PROFILE_SCOPE("ai.carKinematic");
    Engine::Transform* t = transform();
    t->SetPosition(t->position() + t->forward() * (dt * currentSpeed));
    const float turn = turnModifier * dt * (maxTurnAngle * currentTurnAxisValue * currentSpeed / wheelBase);
    t->SetRotation(t->rotation() * Engine::Quaternion::Euler(0.0f, turn, 0.0f));
    if (isObstacleInTheWay) {
        currentSpeed = 0.0f;
    } else {
        const float v = currentSpeed;
        // The drag term brakes a reversing car the same way, whatever the sign of v.
        const float next = v + dt * (-0.5f * v * v / mass) +
                           dt * (currentTorqueAxisValue * totalMotorTorque * accelerationModifier / mass);
        currentSpeed = Engine::Mathf::Clamp(next, -maxSpeed, maxSpeed);
    }
    UpdatePositionToGround();
    UpdateRotationToGround();
}

void WheeledVehicle::UpdatePositionToGround() {
    Engine::Transform* t = transform();
    const Engine::Vector3 up = t->up();
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(t->position() + positionUpdateOffset, -up, hit, kGroundRayLength,
                                  Engine::Physics::DefaultRaycastLayers,
                                  Engine::QueryTriggerInteraction::Ignore, gameObject()))
        return;
    const float error = std::fabs(hit.distance - distanceToKeepOffGround);
    if (error < distanceToKeepOffGround / 10.0f) return;
    t->SetPosition(t->position() + up * (hit.distance > distanceToKeepOffGround ? -error : error));
}

void WheeledVehicle::UpdateRotationToGround() {
    Engine::Transform* t = transform();
    const Engine::Vector3 forward = t->forward();
    const Engine::Vector3 right = t->right();
    const Engine::Vector3 down = -t->up();
    const float half = wheelBase / 2.0f;
    // A car's origin sits where its wheels touch, so rays from there would start inside rising ground: they
    // start as high as the ground ray does and reach the same 0.5 below the origin.
    const float lift = std::max(0.0f, positionUpdateOffset.y);
    const Engine::Vector3 position = t->position() - down * lift;
    const auto ground = [&](const Engine::Vector3& from, Engine::RaycastHit& hit) {
        return Engine::Physics::Raycast(from, down, hit, kTiltRayLength + lift,
                                        Engine::Physics::DefaultRaycastLayers,
                                        Engine::QueryTriggerInteraction::Ignore, gameObject());
    };
    Engine::RaycastHit front, rear;
    if (ground(position + forward * half, front) && ground(position - forward * half, rear)) {
        const float pitch = Engine::Vector3::SignedAngle(forward, front.point - rear.point, right);
        t->SetRotation(Engine::Quaternion::AngleAxis(pitch, right) * t->rotation());
    }
    Engine::RaycastHit rightHit, leftHit;
    if (ground(position + right * kTiltSideOffset, rightHit) &&
        ground(position - right * kTiltSideOffset, leftHit)) {
        const float roll = Engine::Vector3::SignedAngle(right, rightHit.point - leftHit.point, forward);
        t->SetRotation(Engine::Quaternion::AngleAxis(roll, forward) * t->rotation());
    }
}

}  // namespace Keltra::Vehicles
