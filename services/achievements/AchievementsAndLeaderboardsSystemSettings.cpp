/*
 * Publishes the settings record through a static pointer that Init sets and the destructor clears,
 * so readers must expect null while no record is live.
 */
#include "services/achievements/AchievementsAndLeaderboardsSystemSettings.h"

#include "framework/settings/SettingsTypes.h"

namespace Keltra::AchievementsAndLeaderboards {

TOLVARAN_SETTINGS(AchievementsAndLeaderboardsSystemSettings, "AchievementsAndLeaderboardsSystemSettings");

AchievementsAndLeaderboardsSystemSettings* AchievementsAndLeaderboardsSystemSettings::instance = nullptr;

void AchievementsAndLeaderboardsSystemSettings::Init() {
    instance = this;
}

AchievementsAndLeaderboardsSystemSettings::~AchievementsAndLeaderboardsSystemSettings() {
    // A newer record may already hold the pointer; destroying an older one must not clear it.
    if (instance == this) instance = nullptr;
}

}  // namespace Keltra::AchievementsAndLeaderboards
