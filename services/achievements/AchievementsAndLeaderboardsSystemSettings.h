#pragma once
#include "framework/settings/BaseSettings.h"

namespace Keltra::AchievementsAndLeaderboards {

// content/settings/AchievementsAndLeaderboardsSystemSettings.json.
class AchievementsAndLeaderboardsSystemSettings : public Settings::BaseSettings {
public:
    static AchievementsAndLeaderboardsSystemSettings* instance;

    // Initialise every registered provider at start-up instead of only the picked one.
    bool autoInitAllProviders = false;
    // An unlocked achievement takes no further progress.
    bool stopAchievementUpdatesAfterUnlock = true;
    // A leaderboard keeps its best value.
    bool preventLeaderboardUpdateWithSmallerValue = true;

    static void Reflect(Engine::Reflector<AchievementsAndLeaderboardsSystemSettings>& r) {
        r.Field("autoInitAllProviders", &AchievementsAndLeaderboardsSystemSettings::autoInitAllProviders)
            .Field("stopAchievementUpdatesAfterUnlock",
                   &AchievementsAndLeaderboardsSystemSettings::stopAchievementUpdatesAfterUnlock)
            .Field("preventLeaderboardUpdateWithSmallerValue",
                   &AchievementsAndLeaderboardsSystemSettings::preventLeaderboardUpdateWithSmallerValue);
    }
    void Init() override;
    ~AchievementsAndLeaderboardsSystemSettings() override;
};

}  // namespace Keltra::AchievementsAndLeaderboards
