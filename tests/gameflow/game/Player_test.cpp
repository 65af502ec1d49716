/*
 * Checks what the player registry remembers: the last map cell, with its text copy in the
 * preferences, and the vehicle the player is in. Both follow events, so the tests raise these and
 * read the static Player state and the stored text back. The cell must survive a restart and
 * damaged text, while a vehicle counts only as long as its object exists.
 */
#include "gameflow/game/Player.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/support/TestRuntime.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;

namespace {

class PlayerTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Storage::SetPersistentRoot(dir.path());
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
    }
    // A new process: the registry and the preference store are read again from disk.
    void Restart() {
        runtime.reset();
        // The registry is static and would outlive the runtime. Unless it is reset, a cell read
        // after the restart could come from memory and prove nothing about the store.
        Player::ResetForTesting();
        Engine::Preferences::Reopen();
        runtime = std::make_unique<Engine::Runtime>(Options());
    }
    static void CellChanged(int x, int y) {
        EventSystem::CallEvent(GameEvent::TrackedGameObjectFragmentChanged,
                               TrackedGoFragChangedEventArgs({x, y}));
    }

    TestSupport::TempDir dir;
};

}  // namespace

TEST_F(PlayerTest, TheLastCellFollowsMapStreamingAndSurvivesARestart) {
    // Init(true) makes the registry follow the cell events. With Init(false), as below, it ignores
    // them but still reads the stored cell.
    Player::Init(true);
    EXPECT_EQ(Player::LastLocationFragment(), Engine::Vector2Int(0, 0)) << "no key yet";
    CellChanged(4, -7);
    EXPECT_EQ(Player::LastLocationFragment(), Engine::Vector2Int(4, -7));
    EXPECT_EQ(Engine::Preferences::GetString(Player::kLastLocationKey), "4,-7");
    // A payload of another type must leave the cell as it is.
    EventSystem::CallEvent(GameEvent::TrackedGameObjectFragmentChanged, EventArgs<int>(3));
    EXPECT_EQ(Player::LastLocationFragment(), Engine::Vector2Int(4, -7));

    Restart();
    Player::Init(false);
    EXPECT_EQ(Player::LastLocationFragment(), Engine::Vector2Int(4, -7));
    CellChanged(9, 9);
    EXPECT_EQ(Player::LastLocationFragment(), Engine::Vector2Int(4, -7)) << "not tracking";
    // An override reaches the preferences even though tracking is off.
    Player::OverrideLastLocationFragment({1, 2});
    EXPECT_EQ(Engine::Preferences::GetString(Player::kLastLocationKey), "1,2");
}

TEST_F(PlayerTest, AGarbledCellFallsBackToTheOriginAndIsRewritten) {
    struct Case {
        const char* stored;
        Engine::Vector2Int cell;
        bool garbled;
    };
    // Blanks and a plus sign are accepted. A word, a wrong separator, a missing number, empty
    // text, a third number and a number too large for an int (99999999999) all count as garbled
    // and give (0, 0).
    const Case cases[] = {
        {" 3 , -4 ", {3, -4}, false}, {"+5,6", {5, 6}, false},
        {"abc", {0, 0}, true},        {"1;2", {0, 0}, true},
        {"1,", {0, 0}, true},         {"", {0, 0}, true},
        {"7,8,9", {0, 0}, true},      {"99999999999,1", {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Drops the cell held from the case before, so each read has to parse the stored text.
        Player::ResetForTesting();
        Engine::Preferences::SetString(Player::kLastLocationKey, c.stored);
        Engine::ScopedLogCapture log;
        EXPECT_EQ(Player::LastLocationFragment(), c.cell);
        EXPECT_EQ(log.Contains("unreadable last cell"), c.garbled);
        // Only garbled text is rewritten: 'abc' becomes '0,0', while ' 3 , -4 ' keeps its blanks.
        EXPECT_EQ(Engine::Preferences::GetString(Player::kLastLocationKey), c.garbled ? "0,0" : c.stored);
    }
}

TEST_F(PlayerTest, TheVehicleStateFollowsEnteredAndLeftVehicle) {
    Player::Init(false);
    auto* car = GameflowTest::FakeControllable::Create<GameflowTest::FakeVehicle>("Car", false);
    Keltra::Vehicles::IVehicle* vehicle = car;
    // A string is not a vehicle, so this event must not change the state.
    EventSystem::CallEvent(GameEvent::EnteredVehicle, EventArgs<std::string>("Car"));
    EXPECT_FALSE(Player::IsInVehicle());
    EventSystem::CallEvent(GameEvent::EnteredVehicle, EventArgs<Keltra::Vehicles::IVehicle*>(vehicle));
    EXPECT_TRUE(Player::IsInVehicle());
    EXPECT_EQ(Player::currentVehicle.Get(), vehicle);
    EventSystem::CallEvent(GameEvent::LeftVehicle);
    EXPECT_FALSE(Player::IsInVehicle());
    EXPECT_EQ(Player::currentVehicle.Get(), nullptr);

    // A destroyed vehicle reads as none even before anyone says the player left it.
    EventSystem::CallEvent(GameEvent::EnteredVehicle, EventArgs<Keltra::Vehicles::IVehicle*>(vehicle));
    // No LeftVehicle is raised here, so the reference itself has to notice that its object is
    // gone.
    Engine::Object::Destroy(car->gameObject());
    Frames(1);
    EXPECT_EQ(Player::currentVehicle.Get(), nullptr);
}
