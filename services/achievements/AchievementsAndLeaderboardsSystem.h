#pragma once
#include <memory>
#include <string>
#include <vector>

#include "services/achievements/AchievementsAndLeaderboardsSystemSettings.h"
#include "services/achievements/IAchievementsAndLeaderboardsProvider.h"

namespace Keltra::AchievementsAndLeaderboards {

// The registry of achievement and leaderboard services, by name, in registration order. Providers register
// from start-up hooks of order 0; Init (order 1) picks one and starts the two stores. Main thread.
class AchievementsAndLeaderboardsSystem {
public:
    using ProviderPtr = std::shared_ptr<IAchievementsAndLeaderboardsProvider>;
    static constexpr const char* kTestProviderName = "AchievementsAndLeaderboardsTestProvider";

    static bool RegisterProvider(const std::string& name, ProviderPtr provider);
    static bool UnRegisterProvider(const std::string& name);
    static bool HasProvider(const std::string& name);
    static bool GetProvider(const std::string& name, ProviderPtr* provider);
    // The test provider when registered, else the first registered; false with empty outputs when none.
    static bool GetProvider(std::string* name, ProviderPtr* provider);
    static std::vector<std::string> ProviderNames();

    // Start-up hook (order 1). The stores always load; without a usable provider they keep changes
    // unconfirmed until a later start has one.
    static void Init();
    static AchievementsAndLeaderboardsSystemSettings* settings();

    static void ResetForTesting();
};

}  // namespace Keltra::AchievementsAndLeaderboards
