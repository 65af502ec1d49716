#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/sessions/SessionTime.h"

namespace Keltra::TolvaranStatistics {

// The game's statistic names; each equals its member name.
struct TolvaranStatistic {
    static constexpr const char* OpenedSettings = "OpenedSettings";
    static constexpr const char* ChangedSteeringType = "ChangedSteeringType";
    static constexpr const char* MoneyEarned = "MoneyEarned";
    static constexpr const char* MaxMoneyInAccount = "MaxMoneyInAccount";
    static constexpr const char* RewardsCollected = "RewardsCollected";
    static constexpr const char* PlayingDaysInARow = "PlayingDaysInARow";
    static constexpr const char* Deaths = "Deaths";
    static constexpr const char* KilledNpcs = "KilledNpcs";
    static constexpr const char* KilledPedestrians = "KilledPedestrians";
    static constexpr const char* KilledPolice = "KilledPolice";
    static constexpr const char* KilledEnemies = "KilledEnemies";
    static constexpr const char* FinishedMainMissions = "FinishedMainMissions";
    static constexpr const char* FinishedAirfieldMissions = "FinishedAirfieldMissions";
    static constexpr const char* FinishedArenaMissions = "FinishedArenaMissions";
};

// Declares the game's fourteen statistics with the events that move them when it is created. Its place is
// the "Setup" scene, loaded once per process: a second creation would count every event twice.
class TolvaranGameStatistics : public Engine::Behaviour {
public:
    static void Reflect(Engine::Reflector<TolvaranGameStatistics>&) {}
    const char* TypeName() const override { return "TolvaranGameStatistics"; }
    void Awake() override;

    static void DeclareStatistics();
};

// The streak of days played in a row, counted once per UTC day; 48 hours or more between two starts begin
// it again at 1.
class PlayingDaysStatHandler {
public:
    static constexpr const char* kLastPlayDayKey =
        "Keltra.TolvaranStatistics.PlayingDaysStatHandler.lastPlayDayKey";

    // The streak step for this start (the session's time since the previous start, the session clock).
    static void Init();
    static void Step(Sessions::TimeSpan sinceLastStart, Sessions::DateTime now);
    static int lastPlayDay();
    static void ResetForTesting();
};

}  // namespace Keltra::TolvaranStatistics
