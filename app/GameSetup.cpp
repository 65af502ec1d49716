/*
 * Prepares everything the game needs and then loads the first scene. Boot works through the steps
 * in a fixed order: save folder, clock, scene loader, layers, build list, start-up hooks, console
 * commands, consent mode. The hook table comes from StartupHooks and is only handed to
 * InitializationManager; Boot calls none of its rows itself. The results land in static state of
 * the engine and framework classes rather than in GameSetup, so they hold for the whole process.
 * The scene load stays last because it relies on the steps before it.
 */
#include "app/GameSetup.h"

#include <chrono>

#include "combat/enemies/EnemyCommands.h"
#include "combat/police/PoliceCommands.h"
#include "combat/weapons/WeaponCommands.h"
#include "engine/core/Scene.h"
#include "engine/data/Template.h"
#include "engine/storage/Storage.h"
#include "engine/tasks/Clock.h"
#include "framework/assetloading/AssetManager.h"
#include "framework/assetloading/SpawnObjectCommand.h"
#include "framework/currencies/CurrencyManager.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/helpers/GameLayers.h"
#include "framework/initialization/InitializationManager.h"
#include "framework/logs/AccessPattern.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/RenderCommands.h"
#include "framework/logs/ScriptingCommands.h"
#include "framework/sessions/SessionManager.h"
#include "framework/settings/SettingsManager.h"
#include "framework/storage/FileStorage.h"
#include "framework/units/UnitCommands.h"
#include "gameflow/debug/CommandBindings.h"
#include "gameflow/debug/GyroDebug.h"
#include "gameflow/debug/MapLoadDebug.h"
#include "gameflow/debug/VehicleDebug.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/looks/LookCommands.h"
#include "services/achievements/AchievementsAndLeaderboardsSystem.h"
#include "services/achievements/AchievementsCommands.h"
#include "services/achievements/GameServices.h"
#include "services/advertising/AdvertisingCommands.h"
#include "services/advertising/AdvertisingSystem.h"
#include "services/advertising/DisableSoundOnAd.h"
#include "services/advertising/IronSourceAdvertisingProvider.h"
#include "services/consent/AnrSupervisor.h"
#include "services/consent/ConsentCommands.h"
#include "services/consent/ConsentSceneScript.h"
#include "services/statistics/StatToAchievementsAndLeaderboardsBindingManager.h"
#include "services/statistics/StatisticsCommands.h"
#include "services/statistics/StatisticsManager.h"
#include "vehicles/pedestrians/PedestrianCommands.h"
#include "vehicles/traffic/PopulationCommands.h"
#include "vehicles/wheeled/VehicleCommands.h"
#include "world/buildings/BuildingCommands.h"
#include "world/direction/DirectionCommands.h"
#include "world/navigation/NavigationCommands.h"
#include "world/pickups/PickupCommands.h"
#include "world/props/AutoParenting.h"

namespace Tolvaran {

namespace {

using Keltra::Initialization::InitializationManager;
using Keltra::Initialization::InitializeAttribute;

// Every module's start-up hook, in run order within each order value. A module that lands adds its row at its
// place: -3 console, file storage; -2 configuration, currencies, settings; 0 providers, debug overlays,
// achievements screen, ad muting, access gesture, statistics, assets, inventory, sessions, statistics
// binding, spawn command, watchdog; 1 achievements and leaderboards system, advertising system.
std::vector<InitializationManager::Hook> StartupHooks() {
    // Each row holds an order value, a name and the function to call. Lower values come first, and
    // rows with equal values keep their place in this list, so moving a row can change behaviour.
    // For example, IronSourceAdvertisingProvider registers itself at 0 and AdvertisingSystem::Init
    // follows at 1, when the provider is already there. The same holds for GameServices at 0 and
    // AchievementsAndLeaderboardsSystem at 1. The names are plain strings, so renaming a function
    // does not update them.
    return {
        {InitializeAttribute(-3), "CommandConsole::Init", &Keltra::Commands::CommandConsole::Init},
        {InitializeAttribute(-3), "FileStorage::Init", &Keltra::Storage::Files::FileStorage::Init},
        {InitializeAttribute(-2), "GlobalConfig::Init", &Keltra::GlobalConfigs::GlobalConfig::Init},
        {InitializeAttribute(-2), "CurrencyManager::Init", &Keltra::Currencies::CurrencyManager::Init},
        {InitializeAttribute(-2), "SettingsManager::Init", &Keltra::Settings::SettingsManager::Init},
        {InitializeAttribute(0), "IronSourceAdvertisingProvider::CreateAndRegisterProvider",
         &Keltra::AdvertisingSystems::IronSourceProvider::IronSourceAdvertisingProvider::
             CreateAndRegisterProvider},
        {InitializeAttribute(0), "MapLoadDebug::Init", &Keltra::Debugging::MapLoadDebug::Init},
        {InitializeAttribute(0), "VehicleDebug::Init", &Keltra::Debugging::VehicleDebug::Init},
        {InitializeAttribute(0), "DisableSoundOnAd::Init",
         &Keltra::AdvertisingSystems::DisableSoundOnAd::Init},
        {InitializeAttribute(0), "AccessPattern::Init", &Keltra::Commands::AccessPattern::Init},
        {InitializeAttribute(0), "AssetManager::Init", &Keltra::AssetLoading::AssetManager::Init},
        {InitializeAttribute(0), "EquipmentManager::Init", &Keltra::Equipment::EquipmentManager::Init},
        {InitializeAttribute(0), "SessionManager::InitTimes", &Keltra::Sessions::SessionManager::InitTimes},
        {InitializeAttribute(0), "SpawnObjectCommand::Init", &SpawnObjectCommand::Init},
        {InitializeAttribute(0), "AnrSupervisor::Init", &Keltra::AnrSupervising::AnrSupervisor::Init},
        {InitializeAttribute(0), "StatisticsManager::Init", &Keltra::Statistics::StatisticsManager::Init},
        {InitializeAttribute(0), "StatToAchievementsAndLeaderboardsBindingManager::Init",
         &Keltra::StatisticsToAchievementsAndLeaderboardsBinding::
             StatToAchievementsAndLeaderboardsBindingManager::Init},
        {InitializeAttribute(0), "GameServices::InitializeAndRegisterProvider",
         &Keltra::GameServicesLogic::GameServices::InitializeAndRegisterProvider},
        {InitializeAttribute(1), "AchievementsAndLeaderboardsSystem::Init",
         &Keltra::AchievementsAndLeaderboards::AchievementsAndLeaderboardsSystem::Init},
        {InitializeAttribute(1), "AdvertisingSystem::Init",
         &Keltra::AdvertisingSystems::AdvertisingSystem::Init},
    };
}

}  // namespace

// The callers have an Engine::Runtime in place before they call this. Nothing is caught here: an
// exception from any step goes to the caller, and main turns it into an error message and exit
// code 1.
void GameSetup::Boot() {
    // Comes first so that later steps touching saved data already see the chosen folder. An empty
    // dataDir leaves the engine's own root in place.
    if (!config_.dataDir.empty()) Engine::Storage::SetPersistentRoot(config_.dataDir);
    if (config_.headless) {
        // Wall-clock times follow the stepped clock from a whole second on, so anything timed in whole
        // seconds (the rewarded-video cool-down) ends in the same frame on every run.
        using Keltra::Sessions::SessionManager;
        using Keltra::Sessions::Ticks;
        // Now() is read before SetClock replaces its source, so this is the time the run really
        // began, cut to the second: 12:00:05.7 becomes 12:00:05. The lambda captures it by value
        // because it is still called after Boot has returned.
        const auto start = std::chrono::floor<std::chrono::seconds>(SessionManager::Now());
        SessionManager::SetClock([start] {
            // The engine clock supplies the time passed since start. When NowNanos() reads
            // 3,000,000,000, a start of 12:00:05 gives 12:00:08. The floor only drops what is
            // finer than one Ticks unit.
            const auto elapsed = std::chrono::nanoseconds(Engine::Clock::Instance().NowNanos());
            return std::chrono::time_point_cast<Ticks>(start) + std::chrono::floor<Ticks>(elapsed);
        });
    }
    // The loader has to be installed before LoadScene at the end of Boot, since the build list
    // only gives names and JSON paths.
    Engine::InstallSceneLoader();
    // Content names its layers, so they exist before the first scene.
    Keltra::Helpers::GameLayers::Init();
    // 0 start, 1 initialization, 2 consent (goes on to 3), 3 preload, then the game manager's "Setup", the
    // menu and the game scenes.
    Engine::SceneManager::SetBuildList({
        {"Start", "scenes/Start.json", {}},
        {"Init", "scenes/Init.json", {}},
        {"Consent", "scenes/Consent.json", {}},
        {"Preload", "scenes/Preload.json", {}},
        {"Setup", "scenes/Setup.json", {}},
        {"Menu", "scenes/Menu.json", {}},
        {"NewCity", "scenes/NewCity.json", {}},
        {"TestScene", "scenes/TestScene.json", {}},
        {"StreamTestScene", "scenes/StreamTestScene.json", {}},
        {"TestPlayground", "scenes/TestPlayground.json", {}},
        {"DriveTest", "scenes/DriveTest.json", {}},
        {"CombatTest", "scenes/CombatTest.json", {}},
        {"EnemyYard", "scenes/EnemyYard.json", {}},
    });
    // Handed over before any scene loads, so the table is complete by the time the initialization
    // scene at index 1 needs it.
    InitializationManager::SetHooks(StartupHooks());
    // Scripted runs use the console before start-up has run.
    Keltra::Commands::ScriptingCommands::Register();
    // From here to RenderCommands, the calls run directly in Boot instead of as rows of the hook
    // table. A script line meant for an early frame can therefore use these commands even while
    // the start-up hooks are still waiting for their scene. A command group moved into the table
    // would only appear once the hooks run.
    Keltra::Debugging::CommandBindings::Init();
    Keltra::Debugging::GyroDebug::Init();
    Keltra::Navigation::NavigationCommands::Init();
    Keltra::Direction::DirectionCommands::Init();
    Keltra::Props::AutoParenting::RegisterCommand();
    Keltra::Pickups::PickupCommands::Init();
    Keltra::Buildings::BuildingCommands::Init();
    Keltra::Vehicles::VehicleCommands::Register();
    Keltra::Units::UnitCommands::Register();
    Keltra::Pedestrians::PedestrianCommands::Register();
    Keltra::Vehicles::PopulationCommands::Register();
    Keltra::Weapons::WeaponCommands::Register();
    Keltra::Enemies::EnemyCommands::Register();
    Keltra::Police::PoliceCommands::Register();
    Keltra::Consent::ConsentCommands::Register();
    Keltra::AdvertisingSystems::AdvertisingCommands::Register();
    Keltra::AchievementsAndLeaderboards::AchievementsCommands::Register();
    Keltra::Statistics::StatisticsCommands::Register();
    Keltra::Looks::LookCommands::Init();
    Keltra::Commands::RenderCommands::Register();
    using Keltra::Consent::ConsentSceneScript;
    // The mode is passed through a static call because the consent scene, index 2, has not been
    // loaded yet. It must be set before the boot chain gets there.
    ConsentSceneScript::SetMode(config_.askForConsent ? ConsentSceneScript::Mode::Ask
                                                      : ConsentSceneScript::Mode::Pass);
    // Index 0 is the first row of the build list, "Start". Indices are positions in that list, so
    // "Setup" is 4 and "NewCity" is 6. Inserting a row in the middle shifts every scene after it,
    // and an index stored elsewhere, such as BootPlaceholder::nextBuildIndex, would then lead to a
    // different scene.
    Engine::SceneManager::LoadScene(0);
}

}  // namespace Tolvaran
