/*
 * Drives the inventory, player, input and time systems through their usual calls and events, then
 * reads the outcome back as text through CommandConsole::ReadValue, which pins both the names and
 * the formats that scripts see. The fixture sends storage to a temporary folder and preferences to
 * memory before a system is started. The single test builds its state in steps and reads values
 * after each one, so later readings rest on earlier calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/helpers/ScreenHelper.h"
#include "framework/logs/CommandConsole.h"
#include "framework/storage/FileStorage.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/game/Player.h"
#include "gameflow/game/PossessingManager.h"
#include "gameflow/game/TimeScaleManager.h"
#include "gameflow/input/InputSystem.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/support/TestRuntime.h"

using Keltra::Commands::CommandConsole;
using Keltra::Equipment::EquipmentManager;
using Keltra::Events::EventSystem;
using Keltra::Input::InputSystem;

namespace {

class ConsoleValuesTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Storage::SetPersistentRoot(dir.path());
        Engine::Preferences::UseInMemoryStore();
        Keltra::Storage::Files::FileStorage::Init();
    }
    void TearDown() override {
        // The time scale is static and the test pauses time, so a failure halfway must not leave
        // the next test standing still.
        Engine::Time::SetTimeScale(1.0f);
        RuntimeTest::TearDown();
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
    }
    static std::string Value(const std::string& name) {
        std::string text;
        // An unknown name fails here with the name printed, and the empty text returned then fails
        // the caller's comparison too.
        EXPECT_TRUE(CommandConsole::ReadValue(name, text)) << name;
        return text;
    }

    TestSupport::TempDir dir;
};

}  // namespace

TEST_F(ConsoleValuesTest, ScriptsCanReadWhoAndWhereThePlayerIsAndTheGameState) {
    EquipmentManager::Init();
    Player::Init(true);
    TimeScaleManager::Init();
    Engine::GameObject::Create("InputSystem")->AddComponent<InputSystem>();
    Engine::GameObject::Create("PossessingManager")->AddComponent<PossessingManager>();

    EquipmentManager::AddItem("Grenade", 3);
    EquipmentManager::AddItem("MedKit", 1);
    EXPECT_EQ(Value("items"), "Grenade=3,MedKit=1");

    // Read before anything is possessed, to pin the placeholder text for that state.
    EXPECT_EQ(Value("player.possessed"), "(none)");
    auto* character = GameflowTest::FakeControllable::Create("Hero");
    character->transform()->SetPosition({150, 0, -40});
    EventSystem::CallEvent(GameEvent::PossessControllable,
                           PossessControllableEventArgs(character, false, true));
    // The cell is read back as the {2, 0} sent here; the event is raised separately from the move
    // to (150, 0, -40).
    EventSystem::CallEvent(GameEvent::TrackedGameObjectFragmentChanged,
                           TrackedGoFragChangedEventArgs({2, 0}));
    EXPECT_EQ(Value("player.possessed"), "Hero");
    EXPECT_EQ(Value("player.position"), "150.000000,0.000000,-40.000000");
    EXPECT_EQ(Value("player.cell"), "2,0");
    EXPECT_EQ(Value("player.inVehicle"), "false");

    InputSystem::SetPlayerInputMovementAxis(0.5f, 1.0f);
    Frames(1);
    EXPECT_EQ(Value("input.enabled"), "true");
    EXPECT_EQ(Value("input.movement"), "0.500000,1.000000");

    TimeScaleManager::PauseTimeImmediate();
    EXPECT_EQ(Value("time.paused"), "true");
    TimeScaleManager::ResumeTimeImmediate();
    EXPECT_EQ(Value("time.scale"), "1.000000");
}
