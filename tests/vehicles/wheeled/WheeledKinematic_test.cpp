/*
 * Checks how a car moves while its physics is off: it then has no live body, and KinematicStep
 * carries it along by its own speed model. One test compares the update rate with the camera
 * distance, others set the inputs and call single steps by hand, and the rest let frames run to
 * see the body go away or come back as the camera moves. Cars start far off so that the mode
 * settles with physics off, and the tests that step by hand first run two frames for that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "tests/vehicles/wheeled/CarFixture.h"

using Engine::Vector3;

namespace {

class KinematicTest : public CarTest::CarFixture {
protected:
    static Engine::Camera* CameraAt(Vector3 at) {
        Engine::GameObject* go = Engine::GameObject::Create("ViewCamera");
        go->transform()->SetPosition(at);
        return go->AddComponent<Engine::Camera>();
    }
    // A destroyed body can still be found until its deferred removal, and a kinematic one is not
    // driven by forces, so neither counts as a body here.
    static bool HasBody(const WheeledVehicle* car) {
        auto* body = car->GetComponent<Engine::Rigidbody>();
        return body && !body->IsDestroyPending() && !body->isKinematic();
    }
};

}  // namespace

TEST_F(KinematicTest, StepRateFallsWithDistanceFromTheCamera) {
    struct Row {
        float distance;
        float rate;
    };
    // The rows cover both flat ends and the slope between them: 150 lies halfway from 100 to 200,
    // so its rate is (10 + 2) / 2 = 6.
    for (const Row row : {Row{250, 2}, Row{200, 2}, Row{150, 6}, Row{100, 10}, Row{50, 10}})
        EXPECT_FLOAT_EQ(WheeledVehicle::KinematicRateAt(row.distance), row.rate) << row.distance;

    // The routine itself reads the first camera.
    for (const Row row : {Row{250, 2}, Row{150, 6}}) {
        SCOPED_TRACE(row.distance);
        Engine::Camera* camera = CameraAt({0, 0, 0});
        WheeledVehicle* car = Sedan({row.distance, 0.05f, 0}, 0, false);
        car->EnableAI();
        Frames(100);
        EXPECT_FALSE(car->physicsEnabled);
        EXPECT_TRUE(car->kinematicRoutineRunning());
        // The car drives meanwhile, so the distance is not exactly the start's.
        EXPECT_NEAR(car->refreshRate, row.rate, 0.1f);
        // Both objects must be gone before the next row, so that it measures from its own camera.
        // Removal is deferred, hence the extra frame.
        Engine::Object::Destroy(car->gameObject());
        Engine::Object::Destroy(camera->gameObject());
        Frames(1);
    }
}

TEST_F(KinematicTest, StepMovesTurnsAndAcceleratesBySpeedModel) {
    WheeledVehicle* car = Sedan({300, 0.05f, 0}, 0, false);
    Frames(2);
    // Round figures keep the sums short: 4000 / 1000 gives 4 units/s², or 2 units/s gained in each
    // half-second step.
    car->mass = 1000;
    car->totalMotorTorque = 4000;
    car->accelerationModifier = 1;
    car->maxSpeed = 10;
    car->currentTorqueAxisValue = 1;
    car->currentTurnAxisValue = 0;
    car->currentSpeed = 0;
    const float z0 = car->transform()->position().z;
    // The car moves by the speed it had before the step, so from rest the first step gains speed
    // but covers no ground.
    car->KinematicStep(0.5f);
    EXPECT_NEAR(car->transform()->position().z - z0, 0.0f, 1e-5f);
    EXPECT_NEAR(car->currentSpeed, 2.0f, 1e-5f);
    // Now it covers 2 x 0.5 = 1 unit, and drag shows in the speed: 2 + 2 - 0.5 x 2² / 1000 x 0.5 =
    // 3.999.
    car->KinematicStep(0.5f);
    EXPECT_NEAR(car->transform()->position().z - z0, 1.0f, 1e-5f);
    EXPECT_NEAR(car->currentSpeed, 3.999f, 1e-5f);

    // Reversing, the drag term still takes speed off: -0.5 v^2 / mass whatever the sign.
    car->currentTorqueAxisValue = 0;
    car->currentSpeed = -4;
    car->KinematicStep(0.5f);
    EXPECT_NEAR(car->currentSpeed, -4.004f, 1e-5f);

    // Full right turn at 4 units/s for half a second: 30 x 4 / 2.6 x 0.5 degrees.
    car->currentSpeed = 4;
    car->currentTurnAxisValue = 1;
    const float yaw0 = car->transform()->eulerAngles().y;
    car->KinematicStep(0.5f);
    EXPECT_NEAR(car->transform()->eulerAngles().y - yaw0, 30.0f * 4 / 2.6f * 0.5f, 1e-3f);

    car->currentSpeed = 50;
    car->currentTurnAxisValue = 0;
    car->currentTorqueAxisValue = 1;
    car->KinematicStep(0.5f);
    EXPECT_FLOAT_EQ(car->currentSpeed, 10.0f) << "clamped to the top speed";

    // The torque input is still 1, yet an obstacle takes the speed to zero within one step.
    car->isObstacleInTheWay = true;
    car->KinematicStep(0.5f);
    EXPECT_EQ(car->currentSpeed, 0.0f);
}

TEST_F(KinematicTest, ParkedFarCarHasNoBodyAndStands) {
    CameraAt({0, 0, 0});
    WheeledVehicle* car = Sedan({300, 0.05f, 0}, 0, false);
    Frames(200);
    EXPECT_FALSE(HasBody(car));
    EXPECT_FALSE(car->physicsEnabled);
    EXPECT_FALSE(car->kinematicRoutineRunning());
    EXPECT_NEAR(Vector3::Distance(car->transform()->position(), {300, 0.05f, 0}), 0, 1e-5f);
}

TEST_F(KinematicTest, FarCarRidesFlatGroundAndSettlesOnASlope) {
    CameraAt({0, 0, 0});
    // Spawned high, it comes down to its ride height at the first step.
    WheeledVehicle* flat = Sedan({300, 1.0f, 0}, 0, false);
    Frames(2);
    flat->currentSpeed = 0;
    flat->KinematicStep(0.5f);
    // The height is measured from positionUpdateOffset above the car's origin, so over ground at y
    // = 0 the origin itself rests lower by that offset.
    const float keep = flat->distanceToKeepOffGround - flat->positionUpdateOffset.y;
    EXPECT_NEAR(flat->transform()->position().y, keep, 1e-3f);

    // A ground slab on a 10 degree slope rising toward +z.
    Engine::GameObject* slope = Engine::GameObject::Create("Slope");
    slope->layer = Keltra::Helpers::GameLayers::Ground;
    slope->transform()->SetPosition({0, 10, 400});
    slope->transform()->SetRotation(Engine::Quaternion::Euler(-10, 0, 0));
    slope->AddComponent<Engine::BoxCollider>()->SetSize({20, 1, 60});
    // The slab's top is half its thickness from the centre, measured square to the slope. Straight
    // up that becomes 0.5 / cos 10° = 0.508, so the surface is at about 10.508.
    const float surfaceAtCentre = 10 + 0.5f / std::cos(10 * 0.0174533f);
    WheeledVehicle* car = Sedan({0, surfaceAtCentre + 0.6f, 400}, 0, false);
    Frames(2);
    car->currentSpeed = 0;
    for (int i = 0; i < 10; ++i) car->KinematicStep(0.5f);
    EXPECT_NEAR(car->transform()->eulerAngles().x, 350.0f, 1.0f) << "nose up by the slope";
    Engine::RaycastHit hit;
    ASSERT_TRUE(Engine::Physics::Raycast(
        car->transform()->position() + car->positionUpdateOffset, -car->transform()->up(), hit, 5,
        Engine::Physics::DefaultRaycastLayers, Engine::QueryTriggerInteraction::Ignore, car->gameObject()));
    EXPECT_LT(std::fabs(hit.distance - car->distanceToKeepOffGround), car->distanceToKeepOffGround / 10);
}

TEST_F(KinematicTest, CameraComingNearEndsTheRoutineAndBringsTheBodyBack) {
    Engine::Camera* camera = CameraAt({0, 0, 0});
    WheeledVehicle* car = Sedan({200, 0.05f, 0}, 0, false);
    car->EnableAI();
    Frames(60);
    ASSERT_TRUE(car->kinematicRoutineRunning());
    ASSERT_FALSE(HasBody(car));
    // The camera goes from 200 to about 50 units away, well inside the range where physics runs.
    camera->transform()->SetPosition({150, 0, 0});
    Frames(60);
    EXPECT_TRUE(car->physicsEnabled);
    EXPECT_TRUE(HasBody(car));
    EXPECT_FALSE(car->kinematicRoutineRunning());
    for (const auto& wheel : car->wheelControllers)
        EXPECT_EQ(wheel.physicalWheel->brakeTorque > 0, car->isBraking);
}
