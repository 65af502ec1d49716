/*
 * Runs console command lines through CommandConsole::ProcessCommand and checks what they changed:
 * item counts, raised scene events, the input switch, the spawned character and scene
 * interactables. The fixture starts the bindings on top of the character fixture and listens for
 * scene load events, which it gathers in a list at file scope. Argument parsing is tested apart,
 * by calling CountArgument directly.
 */
#include "gameflow/debug/CommandBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/CommandConsole.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/game/IInteractable.h"
#include "gameflow/input/InputSystem.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Keltra::Commands::CommandConsole;
using Keltra::Debugging::CommandBindings;
using Keltra::Equipment::EquipmentManager;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Input::InputSystem;

namespace {

// A switch that can be told to refuse, and counts its uses.
class FakeSwitch : public Engine::Behaviour, public Keltra::Interactions::IInteractable {
public:
    bool usable = true;
    int uses = 0;
    const char* TypeName() const override { return "FakeSwitch"; }
    void Interact() override { ++uses; }
    bool CanInteract() override { return usable; }
    Engine::GameObject* GetObjectRef() override { return gameObject(); }
    std::string GetInteractableType() override { return "Switch"; }
    std::string GetInteractionText() override { return "Flip"; }
    Keltra::Interactions::InteractionRequirements GetInteractionRequirements() override { return {}; }
};

// Kept outside the fixture because the listener is a plain function without access to it; SetUp
// clears it so tests don't see each other's scenes.
std::vector<std::string> loadedScenes;
void OnLoadGameScene(const EventArgs<>* args) {
    // Arguments of another type give null here and are passed over, so the list holds only scene
    // names sent as a string.
    if (auto* a = Keltra::Events::ArgsAs<EventArgs<std::string>>(args)) loadedScenes.push_back(a->value);
}

class CommandBindingsTest : public PlayerTest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        CommandBindings::Init();
        loadedScenes.clear();
        EventSystem::RegisterEventListener(GameEvent::LoadGameScene, Listener::Of(&OnLoadGameScene));
    }
    void TearDown() override {
        // Removal works by building an equal Listener from the same function, so no handle has to
        // be kept from SetUp.
        EventSystem::UnRegisterEventListener(GameEvent::LoadGameScene, Listener::Of(&OnLoadGameScene));
        CharacterTest::TearDown();
    }
};

TEST(CommandBindingsCount, DefaultsWhenMissingAndZeroWhenNotANumber) {
    struct Case {
        std::vector<std::string> args;
        int fallback, expected;
    };
    // The fallback applies only when there is no argument at all. Text that isn't wholly a number
    // gives 0, so "4x" is not read as 4, and a number too large for the count gives 0 as well. In
    // {"25", "7"} only the first argument counts.
    const Case cases[] = {
        {{}, 1, 1},       {{}, 10, 10},   {{"3"}, 1, 3}, {{"25", "7"}, 10, 25},
        {{"many"}, 1, 0}, {{"4x"}, 1, 0}, {{""}, 10, 0}, {{"99999999999999"}, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandBindings::CountArgument(c.args, c.fallback), c.expected)
            << (c.args.empty() ? "(none)" : c.args.front());
}

TEST_F(CommandBindingsTest, ItemCommandsAddToTheInventory) {
    // The MedKit total is the default 1 plus 2, making 3. "lots" parses to 0 and adds nothing to
    // the one grenade, and -9 leaves the 4 armor kits as they were instead of taking some away.
    CommandConsole::ProcessCommand("items.medkit");
    CommandConsole::ProcessCommand("items.medkit 2");
    CommandConsole::ProcessCommand("items.armorkit 4");
    CommandConsole::ProcessCommand("items.grenades");
    CommandConsole::ProcessCommand("items.grenades lots");
    CommandConsole::ProcessCommand("items.armorkit -9");
    EXPECT_EQ(EquipmentManager::GetItemCount("MedKit"), 3);
    EXPECT_EQ(EquipmentManager::GetItemCount("ArmorKit"), 4);
    EXPECT_EQ(EquipmentManager::GetItemCount("Grenade"), 1);
}

TEST_F(CommandBindingsTest, SceneAndInputCommands) {
    CommandConsole::ProcessCommand("game.load");
    CommandConsole::ProcessCommand("game.load NewCity");
    // One entry after two commands shows that game.load without a scene name raises no event.
    EXPECT_EQ(loadedScenes, std::vector<std::string>{"NewCity"});

    CommandConsole::ProcessCommand("input.disable");
    EXPECT_FALSE(InputSystem::IsInputEnabled());
    CommandConsole::ProcessCommand("input.enable");
    EXPECT_TRUE(InputSystem::IsInputEnabled());
}

TEST_F(CommandBindingsTest, HealthAndArmorGoToTheRegisteredCharacterOnly) {
    // Without a character nothing happens (and nothing breaks).
    CommandConsole::ProcessCommand("player.health 5");
    CommandConsole::ProcessCommand("player.armor 5");

    PlayerCharacter* character = Spawn();
    ASSERT_TRUE(Player::IsCharacterSet());
    // Starting at 50 leaves room for both heals: the default 10 gives 60, and 15 more gives 75.
    character->health = 50;
    CommandConsole::ProcessCommand("player.health");
    EXPECT_EQ(character->health, 60);
    CommandConsole::ProcessCommand("player.health 15");
    EXPECT_EQ(character->health, 75);
    CommandConsole::ProcessCommand("player.armor");
    // The default is 10 here too, and the next command adds to it: 10 + 30 = 40.
    EXPECT_EQ(character->armor, 10);
    CommandConsole::ProcessCommand("player.armor 30");
    EXPECT_EQ(character->armor, 40);
}

TEST_F(CommandBindingsTest, InteractUsesTheFirstActiveInteractableSoNamedWhenItCan) {
    // Created first and then switched off, so a lookup that ignored the active state would pick
    // this one.
    auto* hidden = Engine::GameObject::Create("Lever")->AddComponent<FakeSwitch>();
    hidden->gameObject()->SetActive(false);
    Engine::GameObject::Create("Lever");  // active, but nothing to use
    auto* shown = Engine::GameObject::Create("Lever")->AddComponent<FakeSwitch>();
    Frames(1);

    Engine::ScopedLogCapture log;
    CommandConsole::ProcessCommand("interact Lever");
    EXPECT_TRUE(log.Contains("interact Lever: Switch \"Flip\" can interact"));
    EXPECT_EQ(shown->uses, 1);
    EXPECT_EQ(hidden->uses, 0);

    // The object is still found by name, but CanInteract now says no: the refusal is logged and
    // the use count stays at 1.
    shown->usable = false;
    CommandConsole::ProcessCommand("interact Lever");
    EXPECT_TRUE(log.Contains("cannot interact"));
    EXPECT_EQ(shown->uses, 1);

    CommandConsole::ProcessCommand("interact Nobody");
    EXPECT_TRUE(log.Contains("no active interactable 'Nobody'"));
}

}  // namespace
