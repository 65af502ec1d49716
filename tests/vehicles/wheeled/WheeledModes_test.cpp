/*
 * Checks when a car runs on physics and what changes with that mode: body, wheels, engine sound
 * and brake torque. The car looks at the distance to the tracked camera, or to the origin if there
 * is none, and physics is on only below 150 units unless it is forced. It looks again at intervals
 * of game time, so the tests move a camera, run some 50 or 60 frames and then read the state. The
 * last tests cover velocity without a body, the trigger switches and the text of the info command.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "tests/vehicles/wheeled/CarFixture.h"
#include "vehicles/wheeled/VehicleCommands.h"

using Engine::Vector3;
using Keltra::Events::EventSystem;

namespace {

class ModeTest : public CarTest::CarFixture {
protected:
    static Engine::Camera* CameraAt(Vector3 at) {
        Engine::GameObject* go = Engine::GameObject::Create("ViewCamera");
        go->transform()->SetPosition(at);
        return go->AddComponent<Engine::Camera>();
    }
    // WheelsOn and WheelsOff are not opposites: with some wheels on and some off both are false,
    // and with no wheels both are true. Asserting the pair therefore rules out a half-switched car
    // and an empty wheel list.
    static bool WheelsOn(const WheeledVehicle* car) {
        for (const auto& wheel : car->wheelControllers)
            if (!wheel.physicalWheel->enabled()) return false;
        return true;
    }
    static bool WheelsOff(const WheeledVehicle* car) {
        for (const auto& wheel : car->wheelControllers)
            if (wheel.physicalWheel->enabled()) return false;
        return true;
    }
    static bool HasBody(const WheeledVehicle* car) {
        auto* body = car->GetComponent<Engine::Rigidbody>();
        return body && !body->IsDestroyPending() && !body->isKinematic();
    }
};

// One case for the distance rule. The last field is the state expected once the second pass has
// run, not the one right after the spawn.
struct ModeRow {
    std::string name;
    std::optional<float> cameraDistance;  // none: no camera
    Vector3 carAt;
    bool debugPhysicsOn;
    bool physics;
};

}  // namespace

TEST_F(ModeTest, PhysicsIsOnOnlyNearTheCamera) {
    // In the camera rows the car is 300 units from the origin, so physics at 149 can only come
    // from the camera. The limit itself belongs to the far side: exactly 150 is off.
    const ModeRow rows[] = {
        {"camera at 149", 149.0f, {300, 0.05f, 0}, false, true},
        {"camera at 150", 150.0f, {300, 0.05f, 0}, false, false},
        {"camera at 151", 151.0f, {300, 0.05f, 0}, false, false},
        {"no camera, near the origin", std::nullopt, {100, 0.05f, 0}, false, true},
        {"no camera, far from the origin", std::nullopt, {200, 0.05f, 0}, false, false},
        {"no camera, far, forced on", std::nullopt, {200, 0.05f, 0}, true, true},
    };
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The camera is set back along x from the car, for example at 300 - 149 = 151, so the
        // distance is exact.
        Engine::Camera* camera =
            row.cameraDistance ? CameraAt(row.carAt - Vector3{*row.cameraDistance, 0, 0}) : nullptr;
        WheeledVehicle* car = Sedan(row.carAt, 0, false);
        car->debugPhysicsOn = row.debugPhysicsOn;
        Frames(1);
        // The first pass saw the template's body: a near car waits for the next pass, a far one is off.
        EXPECT_FALSE(car->physicsEnabled);
        EXPECT_FALSE(HasBody(car));
        EXPECT_TRUE(WheelsOff(car));
        Frames(60);
        EXPECT_EQ(car->physicsEnabled, row.physics);
        EXPECT_EQ(HasBody(car), row.physics);
        EXPECT_EQ(WheelsOn(car), row.physics);
        EXPECT_EQ(WheelsOff(car), !row.physics);
        EXPECT_EQ(car->engineAudio->enabled(), row.physics);
        // The body was gone after the first frame, so its mass and centre of mass have to be
        // applied again when it returns.
        if (row.physics) {
            EXPECT_FLOAT_EQ(car->rigidbody->mass(), 1200.0f);
            EXPECT_EQ(car->rigidbody->centerOfMass(), car->centerOfMassPosition);
        }
        // A camera left over from this row would be tracked in the rows that expect none.
        Engine::Object::Destroy(car->gameObject());
        if (camera) Engine::Object::Destroy(camera->gameObject());
        Frames(1);
    }
}

TEST_F(ModeTest, OffScreenCamerasDoNotCountAndTheModeFollowsTheCamera) {
    // The preview camera is made first and stays 100 units from the car. If it counted, physics
    // would stay on when the view camera leaves.
    Engine::Camera* preview = CameraAt({0, 0, 0});
    preview->targetTexture = Engine::RenderTexture::Create(16, 16);
    Engine::Camera* view = CameraAt({0, 0, 0});
    WheeledVehicle* car = Sedan({100, 0.05f, 0}, 0, false);
    // One frame for the first pass, which turns physics off, and 60 more to reach the pass that
    // turns it on.
    Frames(61);
    EXPECT_TRUE(car->physicsEnabled);
    EXPECT_EQ(car->refreshRateTrackedTransform.Get(), view->transform());

    // From x = -200 the view camera is 300 units from the car at x = 100.
    view->transform()->SetPosition({-200, 0, 0});
    Frames(50);
    EXPECT_FALSE(car->physicsEnabled);
    EXPECT_FALSE(HasBody(car));
    EXPECT_TRUE(WheelsOff(car));
    EXPECT_FALSE(car->engineAudio->enabled());

    // A camera switched off leaves the last one seen tracked; one destroyed leaves nothing, and the origin
    // counts.
    view->gameObject()->SetActive(false);
    Frames(50);
    EXPECT_FALSE(car->physicsEnabled);
    Engine::Object::Destroy(view->gameObject());
    Frames(50);
    EXPECT_TRUE(car->physicsEnabled);
}

// StartBraking and StopBraking change the wanted state at once, but with physics off the wheel
// torque keeps its old value until the mode turns on again. Both directions are tried, since a
// release can be lost as easily as a brake.
TEST_F(ModeTest, BrakeRequestsWhileOffReachTheWheelsWhenPhysicsReturns) {
    Engine::Camera* view = CameraAt({0, 0, 0});
    WheeledVehicle* car = Sedan({100, 0.05f, 0}, 0, false);
    Frames(61);
    ASSERT_TRUE(car->physicsEnabled);
    ASSERT_TRUE(car->isBraking);
    for (auto& wheel : car->wheelControllers) EXPECT_FLOAT_EQ(wheel.physicalWheel->brakeTorque, 300.0f);

    view->transform()->SetPosition({-200, 0, 0});
    Frames(50);
    ASSERT_FALSE(car->physicsEnabled);
    car->StopBraking();
    view->transform()->SetPosition({0, 0, 0});
    Frames(50);
    ASSERT_TRUE(car->physicsEnabled);
    // Released while off: the wheels were left at 300 and must roll free now.
    for (auto& wheel : car->wheelControllers) EXPECT_FLOAT_EQ(wheel.physicalWheel->brakeTorque, 0.0f);

    view->transform()->SetPosition({-200, 0, 0});
    Frames(50);
    ASSERT_FALSE(car->physicsEnabled);
    car->StartBraking();
    // The request is stored but the wheels still hold 0 from the last time physics was on.
    for (auto& wheel : car->wheelControllers) EXPECT_FLOAT_EQ(wheel.physicalWheel->brakeTorque, 0.0f);
    view->transform()->SetPosition({0, 0, 0});
    Frames(50);
    ASSERT_TRUE(car->physicsEnabled);
    for (auto& wheel : car->wheelControllers) EXPECT_FLOAT_EQ(wheel.physicalWheel->brakeTorque, 300.0f);
}

TEST_F(ModeTest, VelocityWithoutPhysicsFollowsTheSpeedAlongTheHeading) {
    // A yaw of 90 degrees points the car along +x, so a speed of -4 must give x = -4 and leave z
    // at zero. With no camera, 500 units from the origin keeps physics off.
    WheeledVehicle* car = Sedan({500, 0.05f, 0}, 90.0f, false);
    Frames(2);
    ASSERT_FALSE(car->physicsEnabled);
    car->currentSpeed = -4.0f;
    const Vector3 velocity = car->GetVelocity();
    EXPECT_NEAR(velocity.x, -4.0f, 1e-4f);
    EXPECT_NEAR(velocity.z, 0.0f, 1e-4f);
}

TEST_F(ModeTest, TriggersGoOffAndOnTogether) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
    for (int i = 0; i < 2; ++i) {
        Engine::GameObject* zone = Engine::GameObject::Create("Zone", car->transform());
        auto* trigger = zone->AddComponent<Engine::BoxCollider>();
        trigger->SetIsTrigger(true);
        car->triggerColliders.emplace_back(trigger);
    }
    car->DeactivateTriggers();
    for (auto& trigger : car->triggerColliders) EXPECT_FALSE(trigger->enabled());
    car->ActivateTriggers();
    for (auto& trigger : car->triggerColliders) EXPECT_TRUE(trigger->enabled());
}

TEST_F(ModeTest, APauseHoldsTheEngineSoundAndTheModeLoop) {
    Engine::Camera* view = CameraAt({0, 0, 0});
    WheeledVehicle* car = Sedan({20, 0.05f, 0}, 0, false);
    Frames(61);
    ASSERT_TRUE(car->engineAudio->enabled());
    // engineAudioPaused records that the pause, not the mode, silenced the engine. Resuming turns
    // the sound on again only in that case.
    EventSystem::CallEvent(GameEvent::TimePaused);
    EXPECT_FALSE(car->engineAudio->enabled());
    EXPECT_TRUE(car->engineAudioPaused);
    EventSystem::CallEvent(GameEvent::TimeResumed);
    EXPECT_TRUE(car->engineAudio->enabled());
    EXPECT_FALSE(car->engineAudioPaused);

    // Switched off by the mode, it stays off across a pause.
    view->transform()->SetPosition({-300, 0, 0});
    Frames(50);
    ASSERT_FALSE(car->engineAudio->enabled());
    EventSystem::CallEvent(GameEvent::TimePaused);
    EventSystem::CallEvent(GameEvent::TimeResumed);
    EXPECT_FALSE(car->engineAudio->enabled());

    // The loop waits in game time: paused, a camera coming near changes nothing.
    Engine::Time::SetTimeScale(1.4e-45f);
    view->transform()->SetPosition({0, 0, 0});
    Frames(120);
    EXPECT_FALSE(car->physicsEnabled);
    Engine::Time::SetTimeScale(1.0f);
    Frames(60);
    EXPECT_TRUE(car->physicsEnabled);
}

TEST_F(ModeTest, InfoDescribesTheNamedCar) {
    WheeledVehicle* car = Sedan({3, 0.05f, 4});
    EXPECT_EQ(Keltra::Vehicles::VehicleCommands::Info("Nobody"), "vehicle Nobody not found");
    const std::string line = Keltra::Vehicles::VehicleCommands::Info("TestSedan");
    EXPECT_EQ(line.rfind("vehicle TestSedan position=", 0), 0u) << line;
    // The prefix "vehicle TestSedan position=" is 27 characters long, so the position runs from
    // index 27 to the next space. Two commas and no space mean three joined numbers, and stof
    // stops at the first comma, which leaves x.
    const std::string position = line.substr(27, line.find(' ', 27) - 27);
    EXPECT_EQ(std::count(position.begin(), position.end(), ','), 2) << position;
    EXPECT_NEAR(std::stof(position), 3.0f, 0.05f);
    for (const char* part :
         {" speed=", " physics=on", " driver=Ai", " ai=off", " braking=yes", " health=100"})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    EXPECT_EQ(line.find('('), std::string::npos);
    // Nobody has entered the car, so there is no possessed vehicle to take a speed from.
    EXPECT_FLOAT_EQ(Keltra::Vehicles::VehicleCommands::PossessedSpeed(), 0.0f);
    (void)car;
}
