#pragma once
#include <string>

// Writes the configuration defaults at every launch, and the player's adjustable settings (volumes, input
// sensitivity, vehicle controls) at the first launch only, so later launches keep what the player chose.
class GameConfigManager {
public:
    // Called by the game manager when it is created: the per-launch values, the first-launch values when this
    // is a first launch, then a save that it waits for.
    static void Init();
    // The values written at every launch (not saved).
    static void SetConfigs();
    // The values written at the first launch, then marked saved.
    static void SetOneTimeConfigs();
    // Raises "ConfigUpdated" with the category.
    static void ConfigUpdated(const std::string& category);
};
