/*
 * Seeds the global configuration in two groups, one applied at every launch and one at a first
 * launch only, then writes it to storage. The choice rests on the first-launch state held by
 * GameManager, which must be settled before Init runs.
 */
#include "gameflow/game/GameConfigManager.h"

#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "gameflow/game/GameManager.h"

using Keltra::GlobalConfigs::GlobalConfig;

void GameConfigManager::Init() {
    SetConfigs();
    // GameManager::Awake stores this answer before it calls Init; read earlier, it would still be
    // the initial false and the player's settings would get no defaults.
    if (GameManager::IsFirstLaunch()) SetOneTimeConfigs();
    GlobalConfig::SaveConfigs();
    // Awake writes its first-launch flag as soon as Init returns, so the save has to be finished
    // by then.
    GlobalConfig::WaitForSave();
}

void GameConfigManager::SetConfigs() {
    GlobalConfig::Set<float>("ScreenHelper.FadeTime", 1.0f);
    GlobalConfig::Set<float>("Vehicles.Wheeled.ExplodeTime", 5.0f);
    GlobalConfig::Set<float>("Vehicles.Wheeled.DestroyTime", 5.0f);
    GlobalConfig::Set<float>("Vehicles.Wheeled.PhysicsMovementDistance", 150.0f);
    GlobalConfig::Set<float>("Pedestrians.PhysicsMovementDistance", 120.0f);
}

// A key added here must also go into the list below, or it is set without being marked saved.
void GameConfigManager::SetOneTimeConfigs() {
    GlobalConfig::Set<std::string>("Vehicles.UI.LayoutName", "Vehicle_Arrows");
    GlobalConfig::Set<int>("UI.SteeringTypeChooser.LayoutIndex", 0);
    GlobalConfig::Set<float>("SoundManager.SfxVolume", 1.0f);
    GlobalConfig::Set<float>("SoundManager.MusicVolume", 1.0f);
    GlobalConfig::Set<float>("SoundManager.MasterVolume", 1.0f);
    GlobalConfig::Set<float>("InputSystem.SensitivityX", 2.5f);
    GlobalConfig::Set<float>("InputSystem.SensitivityY", 2.5f);

    // Marked afterwards: a newly created entry is never marked by Set itself.
    for (const char* key : {"Vehicles.UI.LayoutName", "UI.SteeringTypeChooser.LayoutIndex",
                            "SoundManager.SfxVolume", "SoundManager.MusicVolume", "SoundManager.MasterVolume",
                            "InputSystem.SensitivityX", "InputSystem.SensitivityY"})
        GlobalConfig::SetConfigSaved(key, true);
}

void GameConfigManager::ConfigUpdated(const std::string& category) {
    Keltra::Events::EventSystem::CallEvent(GameEvent::ConfigUpdated, ConfigUpdatedEventArgs(category));
}
