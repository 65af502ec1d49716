/*
 * Lets a developer read the wanted level, the stars and the spawned units from the console without
 * altering the manager. Registration binds one command, which logs a header line and then one line
 * per unit record, and three values that are computed when they are asked for. Each of them looks
 * up the manager at that moment, so nothing here holds on to one that a scene change has
 * destroyed. With no live manager the values read "(none)" and the command logs a warning.
 */
#include "combat/police/PoliceCommands.h"

#include <cstdio>

#include "combat/police/PoliceManager.h"
#include "engine/ai/AiBehaviourController.h"
#include "engine/ai/AiCharacterController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "framework/contracts/Player.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Police {

namespace {
const Logs::Log& log() {
    static const Logs::Log instance("PoliceCommands");
    return instance;
}

// Two decimals, so 7.5 gives "7.50". snprintf stops at the buffer's size, so a huge value is cut
// short and cannot overrun the 32 bytes.
std::string Fixed(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// All() drops dead handles before it returns, so the front one is the oldest manager still alive.
PoliceManager* FirstManager() {
    const auto& all = PoliceManager::All();
    return all.empty() ? nullptr : all.front().Get();
}

// What the unit's behaviour is doing, "(none)" without one.
std::string State(const Engine::GameObject* go) {
    const auto* behaviour = go ? go->GetComponent<Engine::AiBehaviourController>() : nullptr;
    return behaviour ? Engine::AiStateName(behaviour->state()) : "(none)";
}

// A record can outlive its object until the manager's next spawn pass, so each handle is resolved
// and tested on its own and the line is still printed with "(destroyed)" as the name.
std::string UnitLine(const SpawnedPoliceUnit& record) {
    Engine::GameObject* go = record.gameObjectRef.Get();
    Engine::AiCharacterController* ai = record.aiRef.Get();
    const PlayerCharacter* character = Player::currentCharacter.Get();
    // 0.00 also stands for "not measurable": the unit's object or the player character is gone.
    const float distance = go && character ? Engine::Vector3::Distance(go->transform()->position(),
                                                                       character->transform()->position())
                                           : 0.0f;
    Engine::Transform* target = ai ? ai->currentTarget() : nullptr;
    return "unit=" + (go ? go->name : std::string("(destroyed)")) + " distance=" + Fixed(distance) +
           " target=" + (target ? target->gameObject()->name : std::string("(none)")) + " state=" + State(go);
}
}  // namespace

void PoliceCommands::Register() {
#ifndef TOLVARAN_RELEASE
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("police.info", &OnInfo, "police.info");
    CommandConsole::RegisterValue("police.stars", [] {
        const PoliceManager* m = FirstManager();
        return m ? std::to_string(m->currentStars) : std::string("(none)");
    });
    CommandConsole::RegisterValue("police.level", [] {
        const PoliceManager* m = FirstManager();
        return m ? Fixed(m->currentWantedLevel) : std::string("(none)");
    });
    CommandConsole::RegisterValue("police.units", [] {
        const PoliceManager* m = FirstManager();
        return m ? std::to_string(m->currentlySpawnedPoliceUnits.size()) : std::string("(none)");
    });
#endif
}

std::vector<std::string> PoliceCommands::Info(const PoliceManager& manager) {
    std::vector<std::string> lines;
    lines.push_back("level=" + Fixed(manager.currentWantedLevel) +
                    " stars=" + std::to_string(manager.currentStars) +
                    " counting=" + (manager.isCountingStars ? "yes" : "no") +
                    " decaying=" + (manager.isDecayingStars ? "yes" : "no") +
                    " units=" + std::to_string(manager.currentlySpawnedPoliceUnits.size()));
    // The list is read as it stands, so units=N above and the lines here both include destroyed or
    // despawn-queued units whose records are not yet removed.
    for (const SpawnedPoliceUnit& record : manager.currentlySpawnedPoliceUnits)
        lines.push_back(UnitLine(record));
    return lines;
}

void PoliceCommands::OnInfo(const std::vector<std::string>&) {
#ifndef TOLVARAN_RELEASE
    const PoliceManager* manager = FirstManager();
    if (!manager) return log().Warning("police.info: no police manager in the scene", "police.info");
    for (const std::string& line : Info(*manager)) log().Info(line);
#endif
}

}  // namespace Keltra::Police
