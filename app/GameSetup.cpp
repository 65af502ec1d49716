#include "app/GameSetup.h"

#include "engine/core/Scene.h"
#include "engine/data/Template.h"
#include "framework/initialization/InitializationManager.h"
#include "framework/logs/AccessPattern.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/ScriptingCommands.h"

namespace Tolvaran {

namespace {

using Keltra::Initialization::InitializationManager;
using Keltra::Initialization::InitializeAttribute;

// Every module's start-up hook, in run order within each order value. A module that lands adds its row at its
// place: -3 console, file storage; -2 configuration, currencies, settings; 0 providers, debug overlays,
// achievements screen, ad muting, access gesture, statistics, assets, inventory, sessions, statistics
// binding, spawn command, watchdog; 1 achievements and leaderboards system, advertising system.
std::vector<InitializationManager::Hook> StartupHooks() {
    return {
        {InitializeAttribute(-3), "CommandConsole::Init", &Keltra::Commands::CommandConsole::Init},
        {InitializeAttribute(0), "AccessPattern::Init", &Keltra::Commands::AccessPattern::Init},
    };
}

}  // namespace

void GameSetup::Boot() {
    Engine::InstallSceneLoader();
    // 0 start, 1 initialization, 2 consent (a placeholder that goes on to 3), 3 preload (a placeholder).
    Engine::SceneManager::SetBuildList({
        {"Start", "scenes/Start.json", {}},
        {"Init", "scenes/Init.json", {}},
        {"Consent", "scenes/Consent.json", {}},
        {"Preload", "scenes/Preload.json", {}},
    });
    InitializationManager::SetHooks(StartupHooks());
    // Scripted runs use the console before start-up has run.
    Keltra::Commands::ScriptingCommands::Register();
    Engine::SceneManager::LoadScene(0);
}

}  // namespace Tolvaran
