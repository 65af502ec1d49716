#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

class WheelColliderTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        MakeGround();
    }
    // Degrees in (-180, 180], positive to the right.
    static float Yaw(const Car& car) { return Mathf::DeltaAngle(0, car.root->transform()->eulerAngles().y); }
};

TEST_F(WheelColliderTest, CarSettlesOnItsSprings) {
    Car car = MakeCar({0, 0.6f, 0});
    Steps(150);
    for (WheelCollider* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        // The wheel stands on the ground, a radius up.
        EXPECT_NEAR(p.y, w->radius, 0.01f);
    }
    EXPECT_LT(car.body->velocity().magnitude(), 0.01f);
    // 1000 kg on four springs of 35000 N/m, resting 0.07 beyond their 0.15 rest extension.
    Vector3 p;
    Quaternion q;
    car.wheels[0]->GetWorldPose(p, q);
    const float top = car.wheels[0]->transform()->position().y;
    EXPECT_NEAR(top - p.y, 0.15f - 1000 * 9.81f / 4 / 35000, 0.01f);
}

TEST_F(WheelColliderTest, MotorTorqueReachesASteadySpeed) {
    Car car = MakeCar({0, 0.45f, 0});
    Steps(50);
    car.Drive(400);
    Steps(500);
    const float tenSeconds = car.Speed();
    Steps(100);
    const float twelveSeconds = car.Speed();
    // Two rear wheels push 2 × 400 / 0.35 N against a per-step drag of 0.5: v = F / (m × drag).
    const float expected = 2 * 400 / 0.35f / 1000 / 0.5f;
    EXPECT_NEAR(twelveSeconds, expected, 0.05f * expected);
    EXPECT_NEAR(twelveSeconds, tenSeconds, 0.01f * expected);
    EXPECT_NEAR(car.root->transform()->position().x, 0.0f, 0.05f);
    EXPECT_NEAR(Yaw(car), 0.0f, 0.5f);
    EXPECT_GT(car.wheels[2]->rpm(), 0.0f);
    EXPECT_NEAR(car.wheels[2]->rpm(), twelveSeconds / 0.35f * 60 / (2 * Mathf::PI), 1.0f);
    // Reverse torque drives it backwards.
    car.Drive(-400);
    Steps(600);
    EXPECT_NEAR(car.Speed(), -expected, 0.05f * expected);
}

TEST_F(WheelColliderTest, PositiveSteerAngleTurnsRight) {
    Car car = MakeCar({0, 0.45f, 0});
    Steps(50);
    car.Drive(400);
    car.Steer(20);
    Steps(200);
    EXPECT_GT(Yaw(car), 20.0f);
    EXPECT_GT(car.root->transform()->position().x, 1.0f);
    Vector3 p;
    Quaternion q;
    car.wheels[0]->GetWorldPose(p, q);
    // The steered wheel points right of the car's heading (its axle is untouched by its spin).
    const Transform* t = car.root->transform();
    EXPECT_NEAR(Vector3::SignedAngle(t->right(), q * Vector3::right(), t->up()), 20.0f, 0.5f);
}

TEST_F(WheelColliderTest, BrakedCarComesToRestAndStays) {
    Car car = MakeCar({0, 0.45f, 0});
    Steps(50);
    car.Drive(400);
    Steps(150);
    ASSERT_GT(car.Speed(), 2.0f);
    car.Drive(0);
    car.Brake(1500);
    Steps(150);
    EXPECT_LT(car.body->velocity().magnitude(), 0.01f);
    const Vector3 stopped = car.root->transform()->position();
    Steps(500);
    EXPECT_LT(Vector3::Distance(car.root->transform()->position(), stopped), 0.001f);
}

TEST_F(WheelColliderTest, BrakeHoldsACarOnASlope) {
    runtime.reset();
    runtime = std::make_unique<Engine::Runtime>(Options());
    MakeGround(-6);  // rising along +Z
    const Quaternion tilt = Quaternion::Euler(-6, 0, 0);
    Car car = MakeCar(tilt * Vector3{0, 0.45f, 0}, tilt);
    car.Brake(1000);
    Steps(100);
    const Vector3 parked = car.root->transform()->position();
    Steps(500);
    EXPECT_LT(Vector3::Distance(car.root->transform()->position(), parked), 0.002f);
    // Released, it rolls back down the slope.
    car.Brake(0);
    Steps(100);
    EXPECT_LT(car.Speed(), -0.5f);
}

TEST_F(WheelColliderTest, DisabledWheelsKeepTheirValuesAndPushNothing) {
    Car car = MakeCar({0, 0.45f, 0});
    Steps(50);
    for (WheelCollider* w : car.wheels) w->SetEnabled(false);
    car.Drive(400);
    car.Brake(300);
    car.Steer(15);
    Steps(100);
    // Without its wheels the car sits on its body box and goes nowhere.
    EXPECT_LT(car.body->velocity().magnitude(), 0.05f);
    EXPECT_NEAR(car.root->transform()->position().y, 0.05f, 0.03f);
    for (WheelCollider* w : car.wheels) {
        EXPECT_FALSE(w->isGrounded());
        EXPECT_EQ(w->brakeTorque, 300.0f);
        EXPECT_EQ(w->steerAngle, w == car.wheels[0] || w == car.wheels[1] ? 15.0f : 0.0f);
    }
    EXPECT_EQ(car.wheels[2]->motorTorque, 400.0f);
    for (WheelCollider* w : car.wheels) w->SetEnabled(true);
    Steps(250);
    EXPECT_TRUE(car.wheels[0]->isGrounded());
}

TEST_F(WheelColliderTest, WheelsFindABodyAddedLater) {
    // Far away and kinematic-like: the car starts without a body, as distant cars do.
    Car car = MakeCar({0, 0.45f, 0}, Quaternion::identity(), 0.5f, false);
    for (WheelCollider* w : car.wheels) EXPECT_EQ(w->attachedRigidbody(), nullptr);
    Steps(5);
    car.body = car.root->AddComponent<Rigidbody>();
    car.body->SetMass(1000);
    car.body->SetDrag(0.5f);
    for (WheelCollider* w : car.wheels) EXPECT_EQ(w->attachedRigidbody(), car.body);
    car.Drive(400);
    Steps(100);
    EXPECT_GT(car.Speed(), 1.0f);
    // The body goes again; the wheels keep their torque for the next one.
    Object::Destroy(car.body);
    Steps(1);
    for (WheelCollider* w : car.wheels) EXPECT_EQ(w->attachedRigidbody(), nullptr);
    EXPECT_EQ(car.wheels[2]->motorTorque, 400.0f);
}

TEST_F(WheelColliderTest, DriveAndSideSlipShareOneGripLimit) {
    // Low grip, far more torque than it can pass and a hard sideways slide with the fronts steered: each
    // wheel wants its whole grip along and across at once, and the two together may not pass it.
    const float mu = 0.3f;
    Car car = MakeCar({0, 0.45f, 0}, Quaternion::identity(), 0.0f);
    for (WheelCollider* w : car.wheels) {
        w->forwardFriction = mu;
        w->sidewaysFriction = mu;
    }
    Steps(100);
    for (WheelCollider* w : car.wheels) w->motorTorque = 5000;
    car.Steer(25);
    car.body->SetVelocity(car.root->transform()->right() * 8.0f);
    const Vector3 before = car.body->velocity();
    const int firstStep = PhysicsWorld::Current().stepCount();
    Steps(6);
    const float seconds = (PhysicsWorld::Current().stepCount() - firstStep) * 0.02f;
    ASSERT_GT(seconds, 0.0f);
    Vector3 change = (car.body->velocity() - before) / seconds;
    change.y = 0;
    const Transform* t = car.root->transform();
    // Both directions take a real share...
    EXPECT_GT(Vector3::Dot(change, t->forward()), 0.3f * mu * 9.81f);
    EXPECT_LT(Vector3::Dot(change, t->right()), -0.3f * mu * 9.81f);
    // ...and their sum stays on the friction circle of the car's weight (clamping each axis alone would give
    // up to the square root of two times it).
    EXPECT_NEAR(change.magnitude(), mu * 9.81f, 0.08f * mu * 9.81f);
    for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->isGrounded());
}

}  // namespace
