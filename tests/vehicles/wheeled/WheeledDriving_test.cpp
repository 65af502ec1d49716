/*
 * Checks the car under a player's control: its authored rig and figures, throttle and brake per
 * wheel, the camera that swings round behind the motion, and one long drive. The table tests write
 * speed or velocity directly and call a single update, whereas the drive goes through stick input,
 * events and physics frames as in play. Input state is static and shared, so each step sets the
 * stick or rotation it needs before it looks at the car.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/Mathf.h"
#include "tests/vehicles/wheeled/CarFixture.h"
#include "world/props/SpringArm.h"

using Engine::Vector3;
using Keltra::Input::InputSystem;

namespace {

class DrivingTest : public CarTest::CarFixture {
protected:
    // Angles come as 0 to 360, so the yaw is turned into a signed difference: 359 becomes -1,
    // which a check for nearly zero can accept.
    static float Yaw(const WheeledVehicle* car) {
        return Engine::Mathf::DeltaAngle(0, car->transform()->eulerAngles().y);
    }
    // Possession goes through the event the game itself uses rather than a direct call to the car,
    // and then gets two frames to take effect.
    void GetIn(WheeledVehicle* car) {
        Keltra::Events::EventSystem::CallEvent(GameEvent::PossessControllable,
                                               PossessControllableEventArgs(car, false, false));
        Frames(2);
    }
};

// Axis, speed and physics are the input; motor and brake are the torques expected on each wheel.
struct BrakeRow {
    float axis, speed;
    bool physics;
    float motor, brake;
    bool braking;
};

struct SwingRow {
    float speed;
    bool tracking;
    float headingError;
    float yawAdded;
};

}  // namespace

TEST_F(DrivingTest, TheReferenceCarHasItsRigAndNumbers) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->wheelControllers.size(), 4u);
    EXPECT_FLOAT_EQ(car->totalMotorTorque, 4000.0f);
    EXPECT_FLOAT_EQ(car->maxTurnAngle, 30.0f);
    EXPECT_FLOAT_EQ(car->mass, 1200.0f);
    EXPECT_GT(car->drag, 0.0f);
    EXPECT_NE(car->GetCamera(), nullptr);
    EXPECT_EQ(car->GetCamera()->gameObject()->tag, "MainCamera");
    // A fresh car has its camera object switched off, so it does not compete with the view in use.
    EXPECT_FALSE(car->GetCamera()->gameObject()->activeSelf());
    EXPECT_NE(car->GetComponentInChildren<Keltra::Props::SpringArm>(), nullptr);
    for (Engine::Collider* collider : car->GetComponentsInChildren<Engine::Collider>(true))
        EXPECT_EQ(collider->gameObject()->layer, Keltra::Helpers::GameLayers::Vehicle)
            << collider->gameObject()->name;
    EXPECT_EQ(car->GetType(), "Wheeled");
    EXPECT_EQ(car->GetDriverType(), "Ai");
    EXPECT_EQ(car->GetInteractableType(), "Vehicle");
    EXPECT_EQ(car->GetInteractionText(), "Enter");
    EXPECT_FALSE(car->GetInteractionRequirements().HasRequirements());
    EXPECT_EQ(car->GetUnitType(), "Car");
    EXPECT_FALSE(car->IsTargetable());
    EXPECT_EQ(car->GetShootingTarget(), car->transform());
    // Every car starts on its brakes.
    Frames(1);
    EXPECT_TRUE(car->isBraking);
}

TEST_F(DrivingTest, ThrottleAgainstTheRollBrakes) {
    const BrakeRow rows[] = {
        {1.0f, -0.03f, true, 1000.0f, 300.0f, true},
        {1.0f, -0.02f, true, 1000.0f, 0.0f, false},
        {1.0f, 5.0f, true, 1000.0f, 0.0f, false},
        {-1.0f, 0.03f, true, -1000.0f, 300.0f, true},
        {-1.0f, 0.02f, true, -1000.0f, 0.0f, false},
        {-0.5f, -3.0f, true, -500.0f, 0.0f, false},
        {0.0f, 5.0f, true, 0.0f, 0.0f, false},
        {0.0f, -5.0f, true, 0.0f, 0.0f, false},
        // Without physics the brake is only remembered; the wheels keep what they had.
        {1.0f, -0.03f, false, 1000.0f, 0.0f, true},
        {-1.0f, 2.0f, false, -1000.0f, 0.0f, true},
    };
    WheeledVehicle* car = Sedan();
    ASSERT_TRUE(car->physicsEnabled);
    for (const BrakeRow& row : rows) {
        SCOPED_TRACE("axis " + std::to_string(row.axis) + " speed " + std::to_string(row.speed) +
                     (row.physics ? " physics" : " kinematic"));
        if (row.physics)
            car->EnablePhysicsMode();
        else
            car->DisablePhysicsMode();
        car->StopBraking();
        // Cleared directly on the wheels as well, because without physics the brake does not reach
        // them. The kinematic rows could otherwise show torque left over from an earlier row.
        for (auto& wheel : car->wheelControllers) wheel.physicalWheel->brakeTorque = 0.0f;
        car->currentSpeed = row.speed;
        car->UpdateTorque(row.axis);
        EXPECT_EQ(car->isBraking, row.braking);
        for (auto& wheel : car->wheelControllers) {
            EXPECT_FLOAT_EQ(wheel.physicalWheel->motorTorque, row.motor);
            EXPECT_FLOAT_EQ(wheel.physicalWheel->brakeTorque, row.brake);
        }
        Frames(1);  // a body taken away goes at the end of the frame
    }
}

// A heading error of 30 degrees gives 30 x 5 x 0.02 = 3 degrees in one step, so the view closes in
// gradually. Errors of 2 degrees or less, a speed of 1 or less and a finger tracking on the screen
// all leave the view alone.
TEST_F(DrivingTest, TheCameraSwingsBehindTheMotion) {
    const SwingRow rows[] = {
        {5.0f, false, 30.0f, 30.0f * 5 * 0.02f},
        {5.0f, false, -30.0f, -30.0f * 5 * 0.02f},
        {5.0f, false, 2.5f, 2.5f * 5 * 0.02f},
        {5.0f, false, 2.0f, 0.0f},
        {5.0f, false, -1.5f, 0.0f},
        {1.0f, false, 30.0f, 0.0f},
        {0.5f, false, 90.0f, 0.0f},
        {5.0f, true, 30.0f, 0.0f},
    };
    WheeledVehicle* car = Sedan();
    PlayerCharacter* character = SpawnCharacter();
    ASSERT_NE(character, nullptr);
    GetIn(car);
    ASSERT_TRUE(car->isPossessed);
    for (const SwingRow& row : rows) {
        SCOPED_TRACE("speed " + std::to_string(row.speed) + " error " + std::to_string(row.headingError) +
                     (row.tracking ? " tracking" : ""));
        Keltra::Input::TouchTrackInput::isTracking = row.tracking;
        InputSystem::SetControllRotation({21.0f, 100.0f, 0.0f});
        // The view looks along yaw 100 and the car is made to move at 100 plus the error. Yaw 0 is
        // +z, so sine gives x and cosine gives z.
        const float heading = (100.0f + row.headingError) * Engine::Mathf::Deg2Rad;
        car->rigidbody->SetVelocity(Vector3{std::sin(heading), 0.0f, std::cos(heading)} * row.speed);
        car->InputUpdate(true);
        EXPECT_NEAR(Engine::Mathf::DeltaAngle(100.0f, InputSystem::ControllRotation().y), row.yawAdded,
                    1e-3f);
        // Frame updates never steer.
        InputSystem::SetControllRotation({21.0f, 100.0f, 0.0f});
        car->InputUpdate(false);
        EXPECT_FLOAT_EQ(InputSystem::ControllRotation().y, 100.0f);
    }
}

// One continuous drive in which each stage starts from the state the last one left, so the order
// of the stages matters.
TEST_F(DrivingTest, TheReferenceCarDrivesTurnsBrakesAndReverses) {
    WheeledVehicle* car = Sedan();
    SpawnCharacter();
    GetIn(car);
    ASSERT_TRUE(car->physicsEnabled);

    Stick({0, 1});
    // 800 frames are 16 seconds; the second reading follows two seconds later. Nearly equal speeds
    // show that drag has caught up with the motor.
    Frames(800);
    const float sixteen = car->currentSpeed;
    Frames(100);
    const float eighteen = car->currentSpeed;
    EXPECT_GT(eighteen, 10.0f);
    EXPECT_NEAR(eighteen, sixteen, 0.02f * eighteen) << "full throttle levels off";
    EXPECT_NEAR(Yaw(car), 0.0f, 1.0f);
    EXPECT_NEAR(car->GetVelocity().magnitude(), eighteen, 0.2f);
    EXPECT_GT(car->engineAudio->pitch, car->minAudioPitch);

    Stick({1, 1});
    Frames(60);
    EXPECT_GT(Yaw(car), 10.0f) << "a positive turn axis yaws right";

    // A cut scene holds the car: input off, then the brake.
    Stick({0, 0});
    // With input off, the stick can no longer drive the car, and the stop that follows is due to
    // the brake event.
    InputSystem::DisableInput();
    Keltra::Events::EventSystem::CallEvent(GameEvent::BrakePressed);
    Frames(400);
    EXPECT_LT(std::fabs(car->currentSpeed), 0.05f);
    const Vector3 rest = car->transform()->position();
    // Four more seconds reveal slow creeping that a single reading of the speed would miss.
    Frames(200);
    EXPECT_LT(Vector3::Distance(car->transform()->position(), rest), 0.02f) << "a braked car stays";
    Keltra::Events::EventSystem::CallEvent(GameEvent::BrakeReleased);
    // No frame runs after the event, so the release has to take effect at once.
    EXPECT_FALSE(car->isBraking);
    // Has to come before the next stick command, or the car would not respond to it.
    InputSystem::EnableInput();

    Stick({0, -1});
    Frames(200);
    EXPECT_LT(car->currentSpeed, -1.0f);
    // Confirms the sign: a negative speed must mean real motion against the car's forward
    // direction.
    EXPECT_LT(Vector3::Dot(car->GetVelocity(), car->transform()->forward()), 0.0f);
}
