/*
 * Registers a console command that fakes a kill and a console value that counts live pickups. The
 * command raises the ordinary kill event and places nothing itself, so a pickup appears only if a
 * drop manager is listening and its draw yields one.
 */
#include "world/pickups/PickupCommands.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "gameflow/player/PlayerCharacter.h"
#include "world/pickups/BaseCollectable.h"

namespace Keltra::Pickups {

namespace {
const Logs::Log kLog("PickupCommands");
constexpr const char* kUnitType = "Pedestrian";
constexpr const char* kDefaultInstigator = "Player";

bool ParseFloat(const std::string& text, float& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "1.5x" is refused although a number was read from its
    // start.
    return error == std::errc() && end == text.data() + text.size();
}
}  // namespace

void PickupCommands::Init() {
    Commands::CommandConsole::RegisterCommand("drop.kill", &OnDropKill, "drop.kill [INSTIGATOR] [X Y Z]");
    Commands::CommandConsole::RegisterValue("pickups",
                                            [] { return std::to_string(BaseCollectable::LiveCount()); });
}

void PickupCommands::OnDropKill(const Args& args) {
    const std::string instigator = args.empty() ? kDefaultInstigator : args[0];
    Engine::Vector3 position;
    if (args.size() > 1) {
        // The first argument is always the instigator. "drop.kill 1 2 3" therefore has only two
        // coordinates and is refused, while "drop.kill Player 1 2 3" passes.
        if (args.size() != 4 || !ParseFloat(args[1], position.x) || !ParseFloat(args[2], position.y) ||
            !ParseFloat(args[3], position.z)) {
            kLog.Warning("drop.kill: expected X Y Z after the instigator", "OnDropKill");
            return;
        }
    } else {
        PlayerCharacter* character = Player::currentCharacter.Get();
        if (!character) {
            kLog.Warning("drop.kill: no player character to drop beside", "OnDropKill");
            return;
        }
        position = character->transform()->position();
    }
    // An instigator of "Other" goes through as well, but the drop manager ignores such kills.
    Events::EventSystem::CallEvent(GameEvent::HumanKilled,
                                   UnitKilledEventArgs(kUnitType, instigator, position));
}

}  // namespace Keltra::Pickups
