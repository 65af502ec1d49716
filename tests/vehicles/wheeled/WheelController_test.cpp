/*
 * Checks that a wheel controller turns driving input into the right values on its physics
 * collider. Each test builds a controller, calls its operations directly and reads the collider's
 * torque, brake, steering and enabled state. No vehicle or ground is involved, so the numbers come
 * from the controller alone. The last test covers a wheel that has no collider at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/WheelCollider.h"
#include "tests/support/TestRuntime.h"
#include "vehicles/wheeled/VehicleWheelController.h"

using Keltra::Vehicles::VehicleWheelController;
using Keltra::Vehicles::Wheel;

namespace {

class WheelControllerTest : public TestSupport::RuntimeTest {
protected:
    // Every call creates a new object and points `collider` at it, so check one controller before
    // asking for the next.
    VehicleWheelController Controller() {
        Engine::GameObject* go = Engine::GameObject::Create("Wheel");
        collider = go->AddComponent<Engine::WheelCollider>();
        Wheel wheel;
        wheel.wheelCollider = collider;
        wheel.motorTorque = 800.0f;
        wheel.brakingTorque = 250.0f;
        wheel.steeringAngle = 30.0f;
        return VehicleWheelController(wheel);
    }
    Engine::WheelCollider* collider = nullptr;
};

// One operation with its input, and the three collider values expected afterwards.
struct WheelRow {
    std::string operation;
    float axis;
    float motor, brake, steer;
};

}  // namespace

TEST_F(WheelControllerTest, OperationsSetTheColliderTorquesAndSteer) {
    // The axis scales the wheel's limits: -0.5 of 800 gives -400 torque, and -0.5 of 30 gives -15
    // degrees.
    const WheelRow rows[] = {
        {"torque", 1.0f, 800.0f, 0.0f, 0.0f},    {"torque", -0.5f, -400.0f, 0.0f, 0.0f},
        {"torque", 0.0f, 0.0f, 0.0f, 0.0f},      {"turn", 1.0f, 0.0f, 0.0f, 30.0f},
        {"turn", -0.5f, 0.0f, 0.0f, -15.0f},     {"startBraking", 0.0f, 0.0f, 250.0f, 0.0f},
        {"stopBraking", 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const WheelRow& row : rows) {
        SCOPED_TRACE(row.operation + " " + std::to_string(row.axis));
        VehicleWheelController controller = Controller();
        // The brake starts at 250 for this row, so the expected 0 shows a real release and not
        // merely the starting value.
        collider->brakeTorque = row.operation == "stopBraking" ? 250.0f : 0.0f;
        if (row.operation == "torque") controller.UpdateTorque(row.axis);
        if (row.operation == "turn") controller.UpdateTurnAngle(row.axis);
        if (row.operation == "startBraking") controller.StartBraking();
        if (row.operation == "stopBraking") controller.StopBraking();
        EXPECT_FLOAT_EQ(collider->motorTorque, row.motor);
        EXPECT_FLOAT_EQ(collider->brakeTorque, row.brake);
        EXPECT_FLOAT_EQ(collider->steerAngle, row.steer);
    }
}

TEST_F(WheelControllerTest, AFreshWheelIsOffAndKeepsItsValuesWhileOff) {
    VehicleWheelController controller = Controller();
    EXPECT_FALSE(collider->enabled());
    // Both inputs arrive while the collider is off and must survive being switched on and off
    // again.
    controller.StartBraking();
    controller.UpdateTorque(1.0f);
    controller.EnablePhysics();
    EXPECT_TRUE(collider->enabled());
    controller.DisablePhysics();
    EXPECT_FALSE(collider->enabled());
    EXPECT_FLOAT_EQ(collider->brakeTorque, 250.0f);
    EXPECT_FLOAT_EQ(collider->motorTorque, 800.0f);
    // A free roll leaves the brake as it was.
    controller.UpdateTorque(0.0f);
    EXPECT_FLOAT_EQ(collider->brakeTorque, 250.0f);
}

// With no collider set, every operation has to return without touching one.
TEST_F(WheelControllerTest, AWheelWithoutColliderIgnoresEverything) {
    Wheel wheel;
    VehicleWheelController controller(wheel);
    controller.EnablePhysics();
    controller.DisablePhysics();
    controller.StartBraking();
    controller.UpdateTorque(1.0f);
    controller.UpdateTurnAngle(1.0f);
    controller.Update();
    EXPECT_FALSE(controller.physicalWheel);
    // 1000 is the default of an unconfigured Wheel, unlike the 800 set in the helper, and
    // UpdateTorque must leave it alone.
    EXPECT_FLOAT_EQ(controller.motorTorque, 1000.0f);
}
