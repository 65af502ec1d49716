/*
 * Exercises the debug overlays without drawing: console commands or an event toggle a named scene
 * object for each, and static Text() functions give what would be shown. The fixture starts the
 * three overlays so that they listen for their commands and events. Vehicle tests enter and leave
 * cars through game events, which is how VehicleDebug learns its current vehicle, and compare the
 * resulting text exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/InputManager.h"
#include "engine/math/Quaternion.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/CommandConsole.h"
#include "framework/units/IUnit.h"
#include "gameflow/debug/GyroDebug.h"
#include "gameflow/debug/MapLoadDebug.h"
#include "gameflow/debug/VehicleDebug.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/support/TestRuntime.h"

using Keltra::Commands::CommandConsole;
using Keltra::Debugging::GyroDebug;
using Keltra::Debugging::MapLoadDebug;
using Keltra::Debugging::VehicleDebug;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;

namespace {

// A moving car that is also a unit, as the real cars are.
class ArmoredCar : public GameflowTest::FakeVehicle, public Keltra::Units::IUnit {
public:
    // Chosen for a whole-number length: the square root of 9 + 16 is 5, shown as "Magnitude:
    // 5.00".
    Engine::Vector3 velocity{3.0f, 0.0f, 4.0f};
    // The getters return references, so the signals have to be members that live as long as the
    // car.
    Engine::Signal<IUnit*> healthUpdated, killed;

    Engine::Vector3 GetVelocity() override { return velocity; }
    Engine::Signal<IUnit*>& OnHealthUpdated() override { return healthUpdated; }
    Engine::Signal<IUnit*>& OnKilled() override { return killed; }
    std::string GetUnitType() const override { return "Car"; }
    bool IsTargetable() const override { return true; }
    Engine::Transform* GetShootingTarget() const override { return nullptr; }
    Engine::Vector3 GetHealthBarOffset() const override { return {}; }
    // Health and armor differ from each other and from their maximums, so a mixed-up getter would
    // show in the text.
    int32_t GetHealth() const override { return 750; }
    int32_t GetMaxHealth() const override { return 1000; }
    int32_t GetArmor() const override { return 25; }
    int32_t GetMaxArmor() const override { return 100; }
    void ReceiveDamage(int32_t, const std::string&, const std::string&) override {}
    void ReceiveHeal(int32_t, const std::string&, const std::string&) override {}
    void ReceiveArmor(int32_t, const std::string&, const std::string&) override {}
    void Kill(const std::string&, const std::string&) override {}
};

class DebugOverlayTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        MapLoadDebug::Init();
        VehicleDebug::Init();
        GyroDebug::Init();
    }
    void TearDown() override {
        VehicleDebug::currentVehicle = {};
        RuntimeTest::TearDown();
    }
    // Raises the event instead of setting currentVehicle, so the listener registered by
    // VehicleDebug::Init is tested as well.
    static void Enter(Keltra::Vehicles::IVehicle* vehicle) {
        EventSystem::CallEvent(GameEvent::EnteredVehicle, EventArgs<Keltra::Vehicles::IVehicle*>(vehicle));
    }
};

TEST_F(DebugOverlayTest, ToggleCommandsCreateAndDestroyTheirNamedObjects) {
    struct Case {
        const char* command;
        const char* objectName;
        // Points at the static handle itself, because the handle is filled and emptied after this
        // table is built.
        Engine::Handle<Engine::GameObject>* debugObject;
    };
    const Case cases[] = {
        {MapLoadDebug::kCommand, "Touch Debug", &MapLoadDebug::debugObject},
        {VehicleDebug::kCommand, "Vehicle Debug", &VehicleDebug::debugObject},
    };
    for (const auto& c : cases) {
        CommandConsole::ProcessCommand(c.command);
        Frames(1);
        auto* shown = Engine::GameObject::Find(c.objectName);
        ASSERT_NE(shown, nullptr) << c.command;
        EXPECT_EQ(c.debugObject->Get(), shown);

        CommandConsole::ProcessCommand(c.command);
        // The lookup by name is made after a frame has run, which gives the destroyed object time
        // to leave the scene.
        Frames(1);
        EXPECT_EQ(Engine::GameObject::Find(c.objectName), nullptr) << c.command;
        EXPECT_FALSE(*c.debugObject);

        // Shown again after being hidden, in the same frame as the hide.
        CommandConsole::ProcessCommand(c.command);
        // Three toggles with no frame between them: show, hide, show. The old object may still be
        // waiting for its removal when the new one is made, and the new one must be the survivor.
        CommandConsole::ProcessCommand(c.command);
        CommandConsole::ProcessCommand(c.command);
        Frames(1);
        EXPECT_NE(Engine::GameObject::Find(c.objectName), nullptr) << c.command;
    }
    // The loop leaves both overlays shown, so their handles can be dereferenced here.
    EXPECT_NE(VehicleDebug::debugObject->GetComponent<VehicleDebug>(), nullptr);
    EXPECT_NE(MapLoadDebug::debugObject->GetComponent<MapLoadDebug>(), nullptr);
}

TEST_F(DebugOverlayTest, VehicleOverlayFollowsThePlayerIntoAndOutOfVehicles) {
    EXPECT_EQ(VehicleDebug::Text(), "");

    auto* car = GameflowTest::FakeControllable::Create<ArmoredCar>("Car");
    Enter(car);
    EXPECT_EQ(VehicleDebug::Text(), "Velocity: (3.00, 0.00, 4.00)\nMagnitude: 5.00\nHealth: 750\nArmor: 25");

    EventSystem::CallEvent(GameEvent::LeftVehicle);
    EXPECT_EQ(VehicleDebug::Text(), "");

    // This car is not an IUnit, so the text ends after the magnitude and has no health or armor
    // lines.
    auto* plain = GameflowTest::FakeControllable::Create<GameflowTest::FakeVehicle>("Plain");
    Enter(plain);
    EXPECT_EQ(VehicleDebug::Text(), "Velocity: (0.00, 0.00, 0.00)\nMagnitude: 0.00");

    // A destroyed vehicle reads as none rather than freed memory.
    Engine::Object::Destroy(plain->gameObject());
    // No LeftVehicle event is raised here; the text must empty just because the object is gone.
    Frames(1);
    EXPECT_EQ(VehicleDebug::Text(), "");
}

TEST_F(DebugOverlayTest, GyroOverlayTogglesOnItsEventAndShowsWrappedAngles) {
    EventSystem::CallEvent(GyroDebug::kToggleEvent);
    Frames(1);
    ASSERT_NE(Engine::GameObject::Find("Gyro Debug"), nullptr);
    EventSystem::CallEvent(GyroDebug::kToggleEvent);
    Frames(1);
    EXPECT_EQ(Engine::GameObject::Find("Gyro Debug"), nullptr);

    // The overlay object is already gone, so Text() has to work without it. Angles are shown from
    // 0 upward: -30 + 360 = 330.
    Engine::InputManager::Current().gyroscope().SetAttitude(Engine::Quaternion::Euler(20.0f, -30.0f, 0.0f));
    EXPECT_EQ(GyroDebug::Text(), "Gyro: (20.00, 330.00, 0.00)");
    // The text is also held in a static string, which must match what the function returns.
    EXPECT_EQ(GyroDebug::gyroInfoString, GyroDebug::Text());
}

}  // namespace
