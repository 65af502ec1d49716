#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/events/EventArgs.h"
#include "services/achievements/IAchievementsAndLeaderboardsProvider.h"

namespace Keltra::AchievementsAndLeaderboards {

class ConfirmedValueStore;

// The game's own record of leaderboard values, kept in "AchievementsAndLeaderboards/LeaderboarsData.txt"
// (the name is spelled so in every save), confirmed by the provider the way Achievements are. Main thread.
class Leaderboards {
public:
    static constexpr const char* kFile = "AchievementsAndLeaderboards/LeaderboarsData.txt";

    static constexpr const char* kUpdatedEvent = "LeaderboardUpdated";
    static constexpr const char* kUpdateConfirmedEvent = "LeaderboardUpdateConfirmed";
    static constexpr const char* kUpdateRequestEvent = "LeaderboardUpdate";

    static void Init(std::shared_ptr<IAchievementsAndLeaderboardsProvider> provider);
    static void Update(const std::string& name, double value);
    static double GetProgress(const std::string& name);
    static bool GetConfirmationState(const std::string& name);
    static std::vector<std::string> GetEventUpdatedList();
    static void ManualSendUnconfirmedToProvider();
    static void Open();

    static void OnLeaderboardUpdate(const Events::EventArgs<>* args);

    static bool started();
    static ConfirmedValueStore& store();
    static void ResetForTesting();

private:
    static void SendUnconfirmedToProvider();
    static void ProviderLeaderboardUpdated(const std::string& name, double value);
};

}  // namespace Keltra::AchievementsAndLeaderboards
