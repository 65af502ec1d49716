/*
 * Turns lines typed into the developer console into calls on the game's systems. Init hands the
 * console a name, a handler and a usage text for each command, and the handlers run when the
 * console calls them with the typed arguments. They keep no state of their own: they raise an
 * event, switch input, change the inventory, or act on the current character or a named scene
 * object. The handlers that take an amount read it through CountArgument, so a missing amount and
 * a malformed one are treated alike across them.
 */
#include "gameflow/debug/CommandBindings.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/game/IInteractable.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Debugging {

namespace {
constexpr int kDefaultKitCount = 1;
constexpr int kDefaultPoints = 10;
constexpr const char* kOtherSource = "Other";

// Built on first use, so it does not depend on the order in which static objects of different
// source files are initialised.
const Logs::Log& DebugLog() {
    static const Logs::Log log("Console");
    return log;
}
}  // namespace

void CommandBindings::Init() {
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("game.load", &OnLoadGameScene, "game.load SCENE");
    CommandConsole::RegisterCommand("input.disable", &OnDisableInput, "input.disable");
    CommandConsole::RegisterCommand("input.enable", &OnEnableInput, "input.enable");
    CommandConsole::RegisterCommand("items.medkit", &OnAddMedkit, "items.medkit [COUNT]");
    CommandConsole::RegisterCommand("items.armorkit", &OnAddArmorkit, "items.armorkit [COUNT]");
    CommandConsole::RegisterCommand("items.grenades", &OnBuyGrenades, "items.grenades [COUNT]");
    CommandConsole::RegisterCommand("player.armor", &OnAddArmor, "player.armor [AMOUNT]");
    CommandConsole::RegisterCommand("player.health", &OnAddHealth, "player.health [AMOUNT]");
    CommandConsole::RegisterCommand("interact", &OnInteract, "interact NAME");
}

void CommandBindings::OnInteract(const Args& args) {
    if (args.size() != 1) return DebugLog().Warning("usage: interact NAME", "interact");
    Interactions::IInteractable* found = nullptr;
    Engine::World::Current().ForEachObject([&](Engine::GameObject* g) {
        // The visit has no early exit, so once something is found the remaining objects are
        // skipped here. A namesake without an interactable leaves `found` null, and the search
        // goes on to the next object of that name.
        if (found || g->name != args[0] || !g->activeInHierarchy() || g->IsDestroyPending()) return;
        found = g->GetComponent<Interactions::IInteractable>();
    });
    if (!found) return DebugLog().Warning("no active interactable '" + args[0] + "'", "interact");
    // Asked once and used for both the log line and the decision, so what is printed matches what
    // happens. The log comes before Interact, which may change the type, text or state being
    // reported.
    const bool can = found->CanInteract();
    DebugLog().Info("interact " + args[0] + ": " + found->GetInteractableType() + " \"" +
                    found->GetInteractionText() + "\" " + (can ? "can interact" : "cannot interact"));
    if (can) found->Interact();
}

int CommandBindings::CountArgument(const Args& args, int fallback) {
    if (args.empty()) return fallback;
    const std::string& text = args.front();
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole argument must be a number: "12" gives 12 and "-3" gives -3, but "12x" stops at the
    // x and gives 0. A leading plus or space, or a value too large for int, also gives 0.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

void CommandBindings::AddItems(const std::string& name, const Args& args) {
    // A negative count would leave the inventory holding less than nothing.
    int count = CountArgument(args, kDefaultKitCount);
    if (count > 0) Equipment::EquipmentManager::AddItem(name, count);
}

void CommandBindings::OnLoadGameScene(const Args& args) {
    // Without a scene name no event is raised; arguments after the first are ignored.
    if (args.empty()) return;
    Events::EventSystem::CallEvent(GameEvent::LoadGameScene, Events::EventArgs<std::string>(args.front()));
}

void CommandBindings::OnDisableInput(const Args&) {
    Input::InputSystem::DisableInput();
}

void CommandBindings::OnEnableInput(const Args&) {
    Input::InputSystem::EnableInput();
}

void CommandBindings::OnAddMedkit(const Args& args) {
    AddItems("MedKit", args);
}

void CommandBindings::OnAddArmorkit(const Args& args) {
    AddItems("ArmorKit", args);
}

void CommandBindings::OnBuyGrenades(const Args& args) {
    AddItems("Grenade", args);
}

void CommandBindings::OnAddArmor(const Args& args) {
    if (!Player::IsCharacterSet()) return;
    // Unlike AddItems, this does not filter the amount: zero and negative values are passed on to
    // the character as typed.
    if (auto* character = Player::currentCharacter.Get())
        character->ReceiveArmor(CountArgument(args, kDefaultPoints), kOtherSource, kOtherSource);
}

void CommandBindings::OnAddHealth(const Args& args) {
    if (!Player::IsCharacterSet()) return;
    if (auto* character = Player::currentCharacter.Get())
        character->ReceiveHeal(CountArgument(args, kDefaultPoints), kOtherSource, kOtherSource);
}

}  // namespace Keltra::Debugging
