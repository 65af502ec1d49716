/*
 * Keeps one static instance pointer for each of two settings classes: Init points it at the object
 * and the destructor clears it, so readers find null outside that span.
 */
#include "services/achievements/GpgSettings.h"

#include "framework/settings/SettingsTypes.h"

namespace Keltra::GameServicesLogic {

TOLVARAN_SETTINGS(GpgSettings, "GpgSettings");
TOLVARAN_SETTINGS(GpgAchievementsAndLeaderboardsSettings, "GpgAchievementsAndLeaderboardsSettings");

GpgSettings* GpgSettings::instance = nullptr;
GpgAchievementsAndLeaderboardsSettings* GpgAchievementsAndLeaderboardsSettings::instance = nullptr;

void GpgSettings::Init() {
    instance = this;
}

GpgSettings::~GpgSettings() {
    // A later Init may have moved instance to another object, which this one must leave in place.
    if (instance == this) instance = nullptr;
}

void GpgAchievementsAndLeaderboardsSettings::Init() {
    instance = this;
}

GpgAchievementsAndLeaderboardsSettings::~GpgAchievementsAndLeaderboardsSettings() {
    if (instance == this) instance = nullptr;
}

}  // namespace Keltra::GameServicesLogic
