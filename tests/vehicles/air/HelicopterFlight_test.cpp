/*
 * Flies the helicopter through its rotor states and checks lift, steering, tilt, camera swing and
 * engine sound against exact numbers. StartUp leads from stopped through starting to running, and
 * ShutDown goes back through shutting to stopped; lift acts while it is running. Physics moves in
 * steps of 0.02 seconds, one to a frame, so many expected values are a rate times 0.02. Tests of
 * the forces start with RunAtOnce and FreeAir, while tests of boarding use a spawned character and
 * raised events.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collision.h"
#include "tests/vehicles/air/HeliFixture.h"
#include "vehicles/VehicleHandOver.h"

using Engine::Vector3;
using Keltra::Events::EventSystem;
using Keltra::Input::InputSystem;
using Keltra::Vehicles::VehicleHandOver;

namespace {

class HelicopterFlightTest : public HeliTest::HeliFixture {};

TEST_F(HelicopterFlightTest, RotorsSpinUpBeforeItFliesAndRunDownAfterTheFlightEnds) {
    AirVerticalVehicle* heli = Helicopter();
    Frames(20);
    SpawnCharacter({-6, 0.05f, 0});
    const float padHeight = heli->transform()->position().y;
    heli->Interact();
    Frames(2);
    ASSERT_TRUE(heli->isPossessed);
    EXPECT_STREQ(heli->RotorState(), "starting");
    EXPECT_EQ(heli->GetDriverType(), "Player");
    EXPECT_NEAR(InputSystem::ControllRotation().x, 0.0f, 1e-4f);
    // Lift held from the start does nothing while the rotors come up to speed.
    EventSystem::CallEvent(GameEvent::LiftUpPressed);
    EXPECT_FLOAT_EQ(heli->liftAxis, 1.0f);
    // Idle (150) in 4 s from rest: 37.5 rpm a second.
    const float begun = heli->currentRotorRpm;
    RunSeconds(1.0);
    EXPECT_NEAR(heli->currentRotorRpm - begun, 37.5f, 0.01f);
    // About 3.8 seconds in, just short of the 4 needed: still starting, and still on the pad
    // despite the held lift. The next 0.25 s takes it past idle.
    RunSeconds(2.8);
    EXPECT_STREQ(heli->RotorState(), "starting");
    EXPECT_NEAR(heli->transform()->position().y, padHeight, 0.01f);
    RunSeconds(0.25);
    EXPECT_STREQ(heli->RotorState(), "running");
    RunSeconds(1.0);
    EXPECT_GT(heli->transform()->position().y, padHeight + 0.3f);
    EventSystem::CallEvent(GameEvent::LiftUpReleased);
    EXPECT_FLOAT_EQ(heli->liftAxis, 0.0f);

    // Lift events reach only the flown helicopter.
    EventSystem::CallEvent(GameEvent::LeaveVehiclePressed);
    Frames(2);
    ASSERT_FALSE(heli->isPossessed);
    EXPECT_STREQ(heli->RotorState(), "shutting");
    // No one is flying now, so the axis must stay at 0.
    EventSystem::CallEvent(GameEvent::LiftDownPressed);
    EXPECT_FLOAT_EQ(heli->liftAxis, 0.0f);
    const float rpm = heli->currentRotorRpm;
    // The rotors slow at the same 37.5 rpm a second as they start. From 187.5 rpm, for example,
    // they take 5 seconds; the state is checked 0.1 s before and after that moment.
    const double rundown = rpm / 37.5;
    RunSeconds(rundown - 0.1);
    EXPECT_STREQ(heli->RotorState(), "shutting");
    // The engine can still be heard while the rotors run down; its source is switched off once
    // they stop.
    EXPECT_TRUE(heli->engineAudio->enabled());
    RunSeconds(0.2);
    EXPECT_STREQ(heli->RotorState(), "stopped");
    EXPECT_FLOAT_EQ(heli->currentRotorRpm, 0.0f);
    EXPECT_FALSE(heli->engineAudio->enabled());
}

TEST_F(HelicopterFlightTest, StartUpAndShutdownTakeOverFromEachOther) {
    AirVerticalVehicle* heli = Helicopter();
    Frames(5);
    heli->StartUp();
    RunSeconds(2.0);
    const float half = heli->currentRotorRpm;
    EXPECT_NEAR(half, 75.0f, 1.0f);
    // Takes over halfway: one second at 37.5 brings about 75 rpm down to about 37.5, without going
    // up to idle first.
    heli->ShutDown();
    EXPECT_STREQ(heli->RotorState(), "shutting");
    RunSeconds(1.0);
    EXPECT_NEAR(heli->currentRotorRpm, half - 37.5f, 1.0f);
    // A start-up, a shutdown and a start-up in one frame leave one routine spinning the rotors.
    heli->StartUp();
    heli->ShutDown();
    heli->StartUp();
    EXPECT_STREQ(heli->RotorState(), "starting");
    const float from = heli->currentRotorRpm;
    RunSeconds(1.0);
    // Two start-ups left running together would add 75 rpm in this second instead of 37.5.
    EXPECT_NEAR(heli->currentRotorRpm, from + 37.5f, 1.0f);
    // From about 75 rpm, idle is two seconds away, so three are enough to reach the running state.
    RunSeconds(3.0);
    EXPECT_STREQ(heli->RotorState(), "running");
    // Starting again while running changes nothing.
    heli->StartUp();
    EXPECT_STREQ(heli->RotorState(), "running");
    // The rotors turn by frame time x rpm x 6 degrees about their own up axes.
    Engine::Transform* rotor = heli->rotors[1].Get();
    const Engine::Quaternion before = rotor->localRotation();
    const float rpm = heli->currentRotorRpm;
    Frames(1);
    // One turn a minute is 6 degrees a second. At 150 rpm a step of 0.02 s turns the rotor 18
    // degrees, well below the half turn beyond which the angle between two rotations is ambiguous.
    EXPECT_NEAR(Engine::Quaternion::Angle(before, rotor->localRotation()), 0.02f * rpm * 6.0f, 0.05f);
    // The tail rotor spins about the sideways axis.
    EXPECT_NEAR(std::fabs(Vector3::Dot(rotor->up(), heli->transform()->right())), 1.0f, 1e-3f);
}

TEST_F(HelicopterFlightTest, LiftCancelsGravityAndAddsTheLiftAxis) {
    struct Row {
        float lift, acceleration, rotorTarget;
    };
    // Without lift it hovers. Full lift up or down adds 1.5 units per second squared either way,
    // and only lift up raises the rotor target above idle.
    for (const Row row : {Row{0, 0, 150}, Row{1, 1.5f, 450}, Row{-1, -1.5f, 150}}) {
        SCOPED_TRACE(row.lift);
        AirVerticalVehicle* heli = Helicopter({0, 50, 0});
        Frames(2);
        RunAtOnce(heli);
        ASSERT_STREQ(heli->RotorState(), "running");
        FreeAir(heli, 50);
        heli->liftAxis = row.lift;
        const float rpm = heli->currentRotorRpm;
        Frames(1);
        // One step at 1.5 gives a speed of 0.03. After 100 steps it is 3.0, which shows that the
        // force does not drift or build up.
        EXPECT_NEAR(heli->rigidbody->velocity().y, row.acceleration * 0.02f, 1e-4f);
        // Each step covers 0.02 of the gap to the target, so dividing the change by 0.02 gives the
        // target back: 150 to 156 rpm is 6 / 0.02 = 300 above 150, which is 450.
        EXPECT_NEAR(rpm + (heli->currentRotorRpm - rpm) / 0.02f, row.rotorTarget, 0.01f);
        Frames(99);
        EXPECT_NEAR(heli->rigidbody->velocity().y, row.acceleration * 2.0f, 2e-3f);
        Engine::Object::Destroy(heli->gameObject());
        Frames(1);
    }
}

TEST_F(HelicopterFlightTest, SteeringSetsTheYawRateAndTheTiltEasesTowardTheAxes) {
    AirVerticalVehicle* heli = Helicopter({0, 50, 0});
    Frames(2);
    RunAtOnce(heli);
    FreeAir(heli, 50);
    // A spin about all three axes, which the next step has to replace completely: yaw comes from
    // the steering axis, and the other two become 0.
    heli->rigidbody->SetAngularVelocity({1.0f, -2.0f, 3.0f});
    heli->movementAxis = {0.5f, 0.0f};
    Frames(1);
    Vector3 spin = heli->rigidbody->angularVelocity();
    EXPECT_NEAR(spin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(spin.y, 0.5f, 1e-4f);
    EXPECT_NEAR(spin.z, 0.0f, 1e-4f);
    // No steering: the turn stops in one step.
    heli->movementAxis = {0.0f, 0.0f};
    Frames(1);
    spin = heli->rigidbody->angularVelocity();
    EXPECT_NEAR(spin.magnitude(), 0.0f, 1e-4f);

    // Levels the helicopter again, so the tilt below starts from zero.
    FreeAir(heli, 50);
    heli->movementAxis = {0.0f, 1.0f};
    Frames(1);
    EXPECT_NEAR(heli->targetRotation.x, 10.0f, 1e-4f);
    EXPECT_NEAR(heli->targetRotation.z, 0.0f, 1e-4f);
    // One step moves the nose a fixed-step fraction of the way down to 10 degrees.
    EXPECT_NEAR(heli->transform()->localEulerAngles().x, 0.2f, 0.01f);
    heli->movementAxis = {1.0f, 0.0f};
    Frames(1);
    // Full steering to the right banks to -10 degrees about the forward axis.
    EXPECT_NEAR(heli->targetRotation.z, -10.0f, 1e-4f);
}

TEST_F(HelicopterFlightTest, CameraSwingsTowardTheHeadingOnlyWhenMovingAndUntouched) {
    struct Row {
        float speed;
        bool tracking;
        float headingError, yawAdded;
    };
    // The camera turns by a tenth of the heading error per step, 30 degrees giving 3. It stays put
    // at a speed of 0.9, while a touch is tracked, or when the error is 1.9 degrees.
    const Row rows[] = {
        {0.9f, false, 30, 0}, {1.1f, false, 30, 3.0f}, {5, true, 30, 0},
        {5, false, 1.9f, 0},  {5, false, -20, -2.0f},  {5, false, 2.5f, 0.25f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.headingError);
        // Set again for each row, so the error is measured from the same yaw of 40.
        InputSystem::SetControllRotation({0, 40, 0});
        Keltra::Input::TouchTrackInput::isTracking = row.tracking;
        const Vector3 heading = Engine::Quaternion::Euler(0, 40 + row.headingError, 0) * Vector3::forward();
        // The added upward part must not change the result: just the horizontal direction of the
        // heading counts.
        EXPECT_NEAR(VehicleHandOver::CameraSwingYaw(heading + Vector3::up() * 3.0f, row.speed, 0.02f),
                    row.yawAdded, 1e-3f);
    }
    // This flag is static, so it is cleared before the helicopter reads it below.
    Keltra::Input::TouchTrackInput::isTracking = false;

    // The flown helicopter swings the camera toward its nose, whatever way it drifts.
    AirVerticalVehicle* heli = Helicopter({0, 50, 0}, 90.0f);
    Frames(2);
    InputSystem::SetControllRotation({0, 60, 0});
    // It drifts backwards along z while its nose points to 90 degrees. From a camera yaw of 60,
    // the nose is 30 off and adds 3; following the drift would add far more.
    heli->rigidbody->SetVelocity({0, 0, -4});
    heli->InputUpdate(true);
    EXPECT_NEAR(InputSystem::ControllRotation().y, 63.0f, 0.01f);
    // Passing false must leave the camera where it is.
    heli->InputUpdate(false);
    EXPECT_NEAR(InputSystem::ControllRotation().y, 63.0f, 0.01f);
}

TEST_F(HelicopterFlightTest, EngineSoundTargetsFollowTheRotorState) {
    AirVerticalVehicle* heli = Helicopter();
    Frames(2);
    struct Row {
        bool running;
        float rpm, pitch, volume;
    };
    // Starting and shutting down map 0..300 rpm onto 0.5..1.2; running maps idle..300 onto 0.8..1.2.
    for (const Row row :
         {Row{false, 75, 0.675f, 0.25f}, Row{true, 150, 0.8f, 0.5f}, Row{true, 225, 1.0f, 0.75f},
          Row{true, 450, 1.2f, 1.0f}, Row{false, 150, 0.85f, 0.5f}, Row{false, 0, 0.5f, 0.0f}}) {
        SCOPED_TRACE(row.rpm);
        heli->isRunning = row.running;
        heli->currentRotorRpm = row.rpm;
        const float pitch = heli->TargetPitch();
        EXPECT_NEAR(pitch, row.pitch, 1e-4f);
        EXPECT_NEAR(heli->TargetVolume(pitch), row.volume, 1e-4f);
    }
    // The table left made-up values behind; the start-up below has to begin from rest.
    heli->isRunning = false;
    heli->currentRotorRpm = 0;
    // Each update moves the source a fixed-step fraction toward the targets.
    heli->StartUp();
    Engine::AudioSource* audio = heli->engineAudio.Get();
    ASSERT_TRUE(audio->enabled());
    const float pitch = audio->pitch, volume = audio->volume;
    Frames(1);
    const float target = heli->TargetPitch();
    // The source covers 0.02 of the gap between its old pitch and the target, so the sound glides
    // instead of jumping.
    EXPECT_NEAR(audio->pitch, pitch + (target - pitch) * 0.02f, 2e-3f);
    EXPECT_GE(audio->volume, volume);
}

TEST_F(HelicopterFlightTest, LeavingInTheAirCutsTheLiftAndItFalls) {
    AirVerticalVehicle* heli = Helicopter({0, 20, 0});
    Frames(2);
    RunAtOnce(heli);
    FreeAir(heli, 20);
    SpawnCharacter({-8, 0.05f, 0});
    heli->Interact();
    Frames(3);
    ASSERT_TRUE(heli->isPossessed);
    // Clears whatever speed it gained during boarding, so the half second that follows tests the
    // hover alone.
    heli->rigidbody->SetVelocity(Vector3::zero());
    Frames(25);
    EXPECT_NEAR(heli->rigidbody->velocity().y, 0.0f, 0.05f);
    // Lift is still held when the pilot leaves, and no release event follows.
    EventSystem::CallEvent(GameEvent::LiftUpPressed);
    EventSystem::CallEvent(GameEvent::LeaveVehiclePressed);
    Frames(3);
    ASSERT_FALSE(heli->isPossessed);
    // The lift axis keeps its value but acts no more.
    EXPECT_FLOAT_EQ(heli->liftAxis, 1.0f);
    RunSeconds(0.5);
    // About half a second of free fall gives close to -5 units a second, which could not happen if
    // the held lift still acted.
    EXPECT_LT(heli->rigidbody->velocity().y, -4.0f);
    EXPECT_STREQ(heli->RotorState(), "shutting");
    // Half a second of run-down takes nearly 19 rpm off the idle speed of 150.
    EXPECT_LT(heli->currentRotorRpm, 140.0f);
}

}  // namespace

namespace {

TEST_F(HelicopterFlightTest, ATakenHelicopterLeavesWhateverPlacedIt) {
    // A map cell places its helicopter as its child and switches its content off when it streams out.
    Engine::GameObject* cell = Engine::GameObject::Create("Cell");
    AirVerticalVehicle* heli = Helicopter();
    heli->transform()->SetParent(cell->transform(), true);
    Frames(2);
    SpawnCharacter({-6, 0.05f, 0});
    heli->Interact();
    Frames(2);
    ASSERT_TRUE(heli->isPossessed);
    // Boarding detaches it from the cell, so the cell's active state can no longer reach it.
    EXPECT_EQ(heli->transform()->parent(), nullptr);
    // Were the helicopter still a child, this would switch it off in mid-flight; instead it stays
    // active and flown, and its start-up carries on.
    cell->SetActive(false);
    Frames(2);
    EXPECT_TRUE(heli->gameObject()->activeInHierarchy());
    EXPECT_TRUE(heli->isPossessed);
    EXPECT_STREQ(heli->RotorState(), "starting");
}

}  // namespace
