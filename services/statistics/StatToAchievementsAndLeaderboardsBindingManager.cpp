/*
 * Routes statistic updates to achievements and leaderboards by the statistic's name. Init sorts
 * the binding lists of the settings into lookup maps, split by value kind, and registers a
 * listener for each kind; a listener looks up the updated name and then unlocks, reports progress
 * or sends a leaderboard value. The maps and the listening flag share one State object, which
 * ResetForTesting replaces after removing the listeners. The settings object has to run its Init
 * before the manager's, which otherwise binds nothing.
 */
#include "services/statistics/StatToAchievementsAndLeaderboardsBindingManager.h"

#include <map>

#include "engine/core/StaticResets.h"
#include "framework/events/EventSystem.h"
#include "framework/events/Listener.h"
#include "framework/settings/SettingsTypes.h"
#include "services/achievements/Achievements.h"
#include "services/achievements/Leaderboards.h"
#include "services/statistics/StatisticsManager.h"

namespace Keltra::StatisticsToAchievementsAndLeaderboardsBinding {

using AchievementsAndLeaderboards::Achievements;
using AchievementsAndLeaderboards::Leaderboards;
using Events::EventArgs;
using Events::EventSystem;
using Events::Listener;
using Statistics::StatisticsManager;

TOLVARAN_SETTINGS(StatisticsToAchievementsAndLeaderboardsBindingSettings,
                  "StatisticsToAchievementsAndLeaderboardsBindingSettings");

StatisticsToAchievementsAndLeaderboardsBindingSettings*
    StatisticsToAchievementsAndLeaderboardsBindingSettings::instance = nullptr;

void StatisticsToAchievementsAndLeaderboardsBindingSettings::Init() {
    instance = this;
}

StatisticsToAchievementsAndLeaderboardsBindingSettings::
    ~StatisticsToAchievementsAndLeaderboardsBindingSettings() {
    // If a newer settings object has taken over the pointer, destroying the older one must not
    // clear it.
    if (instance == this) instance = nullptr;
}

namespace {

using Bindings = std::map<std::string, std::vector<StatAchievement>>;

// The kinds have maps of their own, so an int and a float statistic of the same name never mix. A
// name can lead to several achievements but to one leaderboard per kind.
struct State {
    Bindings boolStatAchievementBindings, intStatAchievementBindings, floatStatAchievementBindings;
    std::map<std::string, std::string> intStatLeaderboardBindings, floatStatLeaderboardBindings;
    bool listening = false;
};

State& S() {
    static State state;
    return state;
}

// Uses find, not operator[], so updates of unbound statistics add no empty entries. The pointer
// leads into the map itself and must not be kept across a reset.
const std::vector<StatAchievement>* Bound(const Bindings& bindings, const std::string& name) {
    auto it = bindings.find(name);
    return it == bindings.end() ? nullptr : &it->second;
}

}  // namespace

void StatToAchievementsAndLeaderboardsBindingManager::Init() {
    const auto* settings = StatisticsToAchievementsAndLeaderboardsBindingSettings::instance;
    // Without settings the flag stays false, so a later call can still bind. Once listening, a
    // second call would append every achievement again and register the listeners twice.
    if (!settings || S().listening) return;
    State& s = S();
    for (const StatToAchievementBindings& binding : settings->achievementBindings) {
        for (const StatAchievement& achievement : binding.achievements) {
            // The flags are tested one by one: a binding marked int and float goes into both maps,
            // and one with no flag goes nowhere. Several bindings of the same statistic add up
            // their achievements, unlike the leaderboards below.
            if (binding.isBoolStat) s.boolStatAchievementBindings[binding.statName].push_back(achievement);
            if (binding.isIntStat) s.intStatAchievementBindings[binding.statName].push_back(achievement);
            if (binding.isFloatStat) s.floatStatAchievementBindings[binding.statName].push_back(achievement);
        }
    }
    // The first binding of a statistic and kind wins.
    for (const StatToLeaderboardBinding& binding : settings->leaderboardBindings) {
        // Since emplace leaves an existing entry alone, a statistic tied first to board A and then
        // to board B keeps A.
        if (binding.isIntStat)
            s.intStatLeaderboardBindings.emplace(binding.statName, binding.leaderboardName);
        if (binding.isFloatStat)
            s.floatStatLeaderboardBindings.emplace(binding.statName, binding.leaderboardName);
    }
    EventSystem::RegisterEventListener(StatisticsManager::kBoolUpdatedEvent,
                                       Listener::Of(&OnBoolStatUpdated));
    EventSystem::RegisterEventListener(StatisticsManager::kIntUpdatedEvent, Listener::Of(&OnIntStatUpdated));
    EventSystem::RegisterEventListener(StatisticsManager::kFloatUpdatedEvent,
                                       Listener::Of(&OnFloatStatUpdated));
    s.listening = true;
}

void StatToAchievementsAndLeaderboardsBindingManager::OnBoolStatUpdated(const Events::EventArgs<>* args) {
    const auto* a = Events::ArgsAs<EventArgs<std::string, bool>>(args);
    // Only a true value unlocks; a change to false does nothing and takes no achievement back.
    if (!a || !a->value2) return;
    if (const auto* bound = Bound(S().boolStatAchievementBindings, a->value1))
        for (const StatAchievement& achievement : *bound) Achievements::Unlock(achievement.achievementName);
}

void StatToAchievementsAndLeaderboardsBindingManager::OnIntStatUpdated(const Events::EventArgs<>* args) {
    const auto* a = Events::ArgsAs<EventArgs<std::string, int>>(args);
    if (!a) return;
    const int value = a->value2;
    if (const auto* bound = Bound(S().intStatAchievementBindings, a->value1)) {
        for (const StatAchievement& achievement : *bound) {
            // Progress is a percentage of the target: with target 50, value 20 gives 20 / 50 * 100
            // = 40, and 50 itself unlocks. The casts matter, as integer division would turn each
            // positive value below the target into 0.
            if (value < achievement.targetIntValue) {
                const float progress =
                    static_cast<float>(value) / static_cast<float>(achievement.targetIntValue) * 100.0f;
                Achievements::UpdateProgress(achievement.achievementName, progress);
            } else {
                Achievements::Unlock(achievement.achievementName);
            }
        }
    }
    // The leaderboard gets the raw value, whether or not an achievement is bound to the statistic.
    auto it = S().intStatLeaderboardBindings.find(a->value1);
    if (it != S().intStatLeaderboardBindings.end()) Leaderboards::Update(it->second, value);
}

void StatToAchievementsAndLeaderboardsBindingManager::OnFloatStatUpdated(const Events::EventArgs<>* args) {
    const auto* a = Events::ArgsAs<EventArgs<std::string, float>>(args);
    if (!a) return;
    const float value = a->value2;
    if (const auto* bound = Bound(S().floatStatAchievementBindings, a->value1)) {
        for (const StatAchievement& achievement : *bound) {
            // Reaching the target exactly is enough: with target 2.5, value 1.0 reports 40 and
            // value 2.5 unlocks. The default target 0 unlocks on the first update that is not
            // negative.
            if (value >= achievement.targetFloatValue)
                Achievements::Unlock(achievement.achievementName);
            else
                Achievements::UpdateProgress(achievement.achievementName,
                                             value / achievement.targetFloatValue * 100.0f);
        }
    }
    auto it = S().floatStatLeaderboardBindings.find(a->value1);
    if (it != S().floatStatLeaderboardBindings.end()) Leaderboards::Update(it->second, value);
}

std::vector<StatAchievement> StatToAchievementsAndLeaderboardsBindingManager::AchievementsOf(
    const std::string& statName, char kind) {
    // Any kind other than 'b' and 'i' reads the float bindings. The result is a copy, so it stays
    // valid after a reset.
    const Bindings& bindings = kind == 'b'   ? S().boolStatAchievementBindings
                               : kind == 'i' ? S().intStatAchievementBindings
                                             : S().floatStatAchievementBindings;
    const auto* bound = Bound(bindings, statName);
    return bound ? *bound : std::vector<StatAchievement>{};
}

std::string StatToAchievementsAndLeaderboardsBindingManager::LeaderboardOf(const std::string& statName,
                                                                           char kind) {
    // There is no bool leaderboard map: any kind other than 'i' reads the float one.
    const auto& map = kind == 'i' ? S().intStatLeaderboardBindings : S().floatStatLeaderboardBindings;
    auto it = map.find(statName);
    return it == map.end() ? std::string() : it->second;
}

void StatToAchievementsAndLeaderboardsBindingManager::ResetForTesting() {
    // These three calls mirror the registrations in Init; a listener kind added there has to be
    // removed here too.
    EventSystem::UnRegisterEventListener(StatisticsManager::kBoolUpdatedEvent,
                                         Listener::Of(&OnBoolStatUpdated));
    EventSystem::UnRegisterEventListener(StatisticsManager::kIntUpdatedEvent,
                                         Listener::Of(&OnIntStatUpdated));
    EventSystem::UnRegisterEventListener(StatisticsManager::kFloatUpdatedEvent,
                                         Listener::Of(&OnFloatStatUpdated));
    // This also clears the listening flag; if it stayed true, the next Init would return early and
    // leave the maps empty.
    S() = State();
}
TOLVARAN_STATIC_RESET(&StatToAchievementsAndLeaderboardsBindingManager::ResetForTesting);

}  // namespace Keltra::StatisticsToAchievementsAndLeaderboardsBinding
