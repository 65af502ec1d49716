/*
 * Declares the game's statistics, giving each the event that moves it and, where needed, a filter
 * that reads the payload, and keeps the streak of days played. Filters return the amount to add,
 * so an event that does not apply yields 0 or false. The streak has no event: it is stepped once
 * while the statistics are declared, from the time since the last start and a day number stored in
 * the preferences.
 */
#include "services/statistics/TolvaranGameStatistics.h"

#include <chrono>

#include "engine/core/StaticResets.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/storage/Preferences.h"
#include "framework/contracts/IMissionInfo.h"
#include "framework/currencies/OnCurrencyUpdatedEventArgs.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/sessions/SessionManager.h"
#include "services/statistics/StatisticsManager.h"

namespace Keltra::TolvaranStatistics {

TOLVARAN_COMPONENT(TolvaranGameStatistics, "TolvaranGameStatistics");

using Events::EventArgs;
using Statistics::StatisticsManager;
using S = TolvaranStatistic;

namespace {

constexpr const char* kPlayer = "Player";
constexpr const char* kOpenOptionsButton = "ButtonOpenOptions";

// Day of the month, 1 to 31, as last read from or written to the preferences; 0 means none.
int lastPlayDayValue = 0;

const Currencies::OnCurrencyUpdatedEventArgs* Currency(const EventArgs<>* args) {
    return Events::ArgsAs<Currencies::OnCurrencyUpdatedEventArgs>(args);
}

// A kill by the player of a unit type the test accepts: 1, else 0.
template <class Accept>
StatisticsManager::IntFilter PlayerKill(Accept accept) {
    // The test is captured by value because the filter outlives this call.
    return [accept](const EventArgs<>* args) {
        const auto* kill = Events::ArgsAs<UnitKilledEventArgs>(args);
        return kill && kill->instigator == kPlayer && accept(kill->unitType) ? 1 : 0;
    };
}

StatisticsManager::IntFilter MissionOf(const char* type) {
    // Captures the pointer, not the text, so the type must outlive the filter; the callers pass
    // literals. A missing payload or mission counts 0.
    return [type](const EventArgs<>* args) {
        const auto* mission = Events::ArgsAs<EventArgs<Missions::IMissionInfo*>>(args);
        return mission && mission->value && mission->value->MissionType() == type ? 1 : 0;
    };
}

}  // namespace

void TolvaranGameStatistics::Awake() {
    DeclareStatistics();
}

void TolvaranGameStatistics::DeclareStatistics() {
    StatisticsManager::AddBoolStat(S::OpenedSettings, GameEvent::MenuButtonClicked,
                                   [](const EventArgs<>* args) {
                                       const auto* button = Events::ArgsAs<ButtonNameEventArgs>(args);
                                       return button && button->buttonName == kOpenOptionsButton;
                                   });
    StatisticsManager::AddBoolStat(S::ChangedSteeringType, OtherGameEvents::SteeringTypeChanged);
    StatisticsManager::AddIntStat(
        S::MoneyEarned, OtherGameEvents::CurrencyUpdated, [](const EventArgs<>* args) {
            // Only increases count: 100 to 150 adds 50, and 150 to 120 adds 0.
            const auto* c = Currency(args);
            return c && c->currentAmount > c->oldAmount ? c->currentAmount - c->oldAmount : 0;
        });
    StatisticsManager::AddIntStat(
        S::MaxMoneyInAccount, OtherGameEvents::CurrencyUpdated, [](const EventArgs<>* args) {
            const auto* c = Currency(args);
            int most = 0;
            // Statistics can only be added to, so a maximum is kept by adding the distance to the
            // new peak. With 500 stored, a change from 450 to 620 adds 120 and gives 620; a change
            // from 300 to 400 adds 0.
            StatisticsManager::GetIntStatValue(S::MaxMoneyInAccount, most);
            return c && c->currentAmount > c->oldAmount && c->currentAmount > most ? c->currentAmount - most
                                                                                   : 0;
        });
    StatisticsManager::AddIntStat(S::RewardsCollected, GameEvent::OnRewardCollected);
    StatisticsManager::AddIntStat(S::PlayingDaysInARow, "");
    // Must follow the declaration above, or the step would be dropped as an unknown name while the
    // day is already marked as played.
    PlayingDaysStatHandler::Init();
    StatisticsManager::AddIntStat(S::Deaths, GameEvent::PlayerDied);
    StatisticsManager::AddIntStat(S::KilledNpcs, GameEvent::HumanKilled,
                                  PlayerKill([](const std::string&) { return true; }));
    StatisticsManager::AddIntStat(S::KilledPedestrians, GameEvent::HumanKilled,
                                  PlayerKill([](const std::string& unit) { return unit == "Pedestrian"; }));
    StatisticsManager::AddIntStat(S::KilledPolice, GameEvent::HumanKilled,
                                  PlayerKill([](const std::string& unit) { return unit == "Police"; }));
    // Everything that is neither police nor pedestrian, so a player kill counts once in the total
    // and once in exactly one of these three groups. A new unit type lands here unless it gets its
    // own group.
    StatisticsManager::AddIntStat(
        S::KilledEnemies, GameEvent::HumanKilled,
        PlayerKill([](const std::string& unit) { return unit != "Police" && unit != "Pedestrian"; }));
    StatisticsManager::AddIntStat(S::FinishedMainMissions, OtherGameEvents::MissionCompleted,
                                  MissionOf("main"));
    StatisticsManager::AddIntStat(S::FinishedAirfieldMissions, OtherGameEvents::MissionCompleted,
                                  MissionOf("airfield"));
    StatisticsManager::AddIntStat(S::FinishedArenaMissions, OtherGameEvents::MissionCompleted,
                                  MissionOf("arena"));
}

void PlayingDaysStatHandler::Init() {
    Step(Sessions::SessionManager::TimeSinceLastOpen, Sessions::SessionManager::Now());
}

// Decides between restarting the streak, ignoring a second start on the same day, and adding a
// day.
void PlayingDaysStatHandler::Step(Sessions::TimeSpan sinceLastStart, Sessions::DateTime now) {
    using namespace std::chrono;
    // The day of the month is enough: numbers are compared only when the gap is under 48 hours,
    // where an equal number means the same date.
    const int today = static_cast<int>(static_cast<unsigned>(year_month_day(floor<days>(now)).day()));
    auto markToday = [today] {
        lastPlayDayValue = today;
        Engine::Preferences::SetInt(kLastPlayDayKey, today);
        Engine::Preferences::Save();
    };
    // Whole days, rounded down: 47 hours gives 1 and goes on, 48 hours gives 2 and restarts the
    // streak.
    if (floor<days>(sinceLastStart).count() > 1) {
        int current = 0;
        // Adds the difference that brings the streak to 1: from 5 it adds -4.
        if (StatisticsManager::GetIntStatValue(S::PlayingDaysInARow, current))
            StatisticsManager::UpdateIntStatCount(S::PlayingDaysInARow, 1 - current);
        // Today counts as played: a second start today must not add to the new streak.
        markToday();
        return;
    }
    lastPlayDayValue = Engine::Preferences::GetInt(kLastPlayDayKey, 0);
    // Already counted today, so neither the streak nor the stored day changes.
    if (lastPlayDayValue != 0 && lastPlayDayValue == today) return;
    markToday();
    StatisticsManager::UpdateIntStatCount(S::PlayingDaysInARow, 1);
}

int PlayingDaysStatHandler::lastPlayDay() {
    return lastPlayDayValue;
}

// Clears only the copy in memory; the stored day stays in the preferences.
void PlayingDaysStatHandler::ResetForTesting() {
    lastPlayDayValue = 0;
}
TOLVARAN_STATIC_RESET(&PlayingDaysStatHandler::ResetForTesting);

}  // namespace Keltra::TolvaranStatistics
