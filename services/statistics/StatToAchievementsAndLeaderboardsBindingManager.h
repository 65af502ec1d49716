/*
 * Holds the records that tie statistics to achievements and leaderboards, and declares the manager
 * that applies them. The settings object carries two lists of records, described field by field
 * through Reflect; the manager's Init sorts them into lookups, and its update handlers work from
 * those. Records find their statistic by name, and their kind flags decide which updates they
 * respond to.
 */
#pragma once
#include <string>
#include <vector>

#include "framework/events/EventArgs.h"
#include "framework/settings/BaseSettings.h"

namespace Keltra::StatisticsToAchievementsAndLeaderboardsBinding {

// The kind of the update decides which target counts: an int update reads targetIntValue, a float
// update targetFloatValue, and a bool update neither.
struct StatAchievement {
    std::string achievementName;
    int targetIntValue = 0;
    float targetFloatValue = 0;

    static void Reflect(Engine::Reflector<StatAchievement>& r) {
        r.Field("achievementName", &StatAchievement::achievementName)
            .Field("targetIntValue", &StatAchievement::targetIntValue)
            .Field("targetFloatValue", &StatAchievement::targetFloatValue);
    }
};

// The flags do not exclude each other. Each one that is set makes the whole achievement list
// answer updates of that kind; with none set the record has no effect.
struct StatToAchievementBindings {
    std::string statName;
    bool isBoolStat = false;
    bool isIntStat = false;
    bool isFloatStat = false;
    std::vector<StatAchievement> achievements;

    static void Reflect(Engine::Reflector<StatToAchievementBindings>& r) {
        r.Field("statName", &StatToAchievementBindings::statName)
            .Field("isBoolStat", &StatToAchievementBindings::isBoolStat)
            .Field("isIntStat", &StatToAchievementBindings::isIntStat)
            .Field("isFloatStat", &StatToAchievementBindings::isFloatStat)
            .Field("achievements", &StatToAchievementBindings::achievements);
    }
};

// There is no bool flag here, since a leaderboard takes a number. With both flags set, int and
// float updates of this name go to the same leaderboard.
struct StatToLeaderboardBinding {
    std::string statName;
    std::string leaderboardName;
    bool isIntStat = false;
    bool isFloatStat = false;

    static void Reflect(Engine::Reflector<StatToLeaderboardBinding>& r) {
        r.Field("statName", &StatToLeaderboardBinding::statName)
            .Field("leaderboardName", &StatToLeaderboardBinding::leaderboardName)
            .Field("isIntStat", &StatToLeaderboardBinding::isIntStat)
            .Field("isFloatStat", &StatToLeaderboardBinding::isFloatStat);
    }
};

// content/settings/StatisticsToAchievementsAndLeaderboardsBindingSettings.json.
class StatisticsToAchievementsAndLeaderboardsBindingSettings : public Settings::BaseSettings {
public:
    // Null until Init has run and again once that object is destroyed, so test it before use.
    static StatisticsToAchievementsAndLeaderboardsBindingSettings* instance;

    // Read by the manager's Init only, so later changes to either list do not reach bindings
    // already made.
    std::vector<StatToAchievementBindings> achievementBindings;
    std::vector<StatToLeaderboardBinding> leaderboardBindings;

    static void Reflect(Engine::Reflector<StatisticsToAchievementsAndLeaderboardsBindingSettings>& r) {
        r.Field("achievementBindings",
                &StatisticsToAchievementsAndLeaderboardsBindingSettings::achievementBindings)
            .Field("leaderboardBindings",
                   &StatisticsToAchievementsAndLeaderboardsBindingSettings::leaderboardBindings);
    }
    void Init() override;
    ~StatisticsToAchievementsAndLeaderboardsBindingSettings() override;
};

// Turns every new statistic value into achievement progress, an unlock or a leaderboard value, as the
// binding record ties them. Main thread.
class StatToAchievementsAndLeaderboardsBindingManager {
public:
    // Start-up hook (order 0).
    static void Init();

    // The handlers expect the statistic's name as the first value and its new value as the second;
    // arguments of another shape are ignored.
    static void OnBoolStatUpdated(const Events::EventArgs<>* args);
    static void OnIntStatUpdated(const Events::EventArgs<>* args);
    static void OnFloatStatUpdated(const Events::EventArgs<>* args);

    // The kind is 'b' for bool or 'i' for int, and anything else means float. The list is empty
    // when nothing is bound.
    static std::vector<StatAchievement> AchievementsOf(const std::string& statName, char kind);
    // Empty when the statistic has no leaderboard of that kind ('i' or 'f').
    static std::string LeaderboardOf(const std::string& statName, char kind);
    // Drops the listeners along with the bindings, so Init has to run again before updates have
    // any effect.
    static void ResetForTesting();
};

}  // namespace Keltra::StatisticsToAchievementsAndLeaderboardsBinding
