/*
 * Gives the console one development command that finds a scene object by name, takes its Enemy
 * component and logs the summary the enemy builds about itself.
 */
#include "combat/enemies/EnemyCommands.h"

#include "combat/enemies/Enemy.h"
#include "engine/core/GameObject.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"

namespace Keltra::Enemies {

namespace {
const Logs::Log& log() {
    static const Logs::Log instance("EnemyCommands");
    return instance;
}
}  // namespace

void EnemyCommands::Register() {
#ifndef TOLVARAN_RELEASE
    Commands::CommandConsole::RegisterCommand("enemy.info", &OnInfo, "enemy.info NAME");
#endif
}

void EnemyCommands::OnInfo(const std::vector<std::string>& args) {
    if (args.empty()) {
        log().Warning("usage: enemy.info NAME", "enemy.info");
        return;
    }
    Engine::GameObject* go = Engine::GameObject::Find(args[0]);
    // An unknown name and an object that carries no Enemy both end as null here, so one warning
    // answers both.
    Enemy* enemy = go ? go->GetComponent<Enemy>() : nullptr;
    if (!enemy) {
        log().Warning("no enemy " + args[0], "enemy.info");
        return;
    }
    log().Info(enemy->Info(), "enemy.info");
}

}  // namespace Keltra::Enemies
