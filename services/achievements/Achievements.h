#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/events/EventArgs.h"
#include "services/achievements/IAchievementsAndLeaderboardsProvider.h"

namespace Keltra::AchievementsAndLeaderboards {

class ConfirmedValueStore;

// The game's own record of achievement progress (percent, 100 = unlocked), kept in
// "AchievementsAndLeaderboards/AchievementsData.txt". Every change is stored unconfirmed, reported to the
// provider and saved; the provider's answer confirms it; what is still unconfirmed 10 s after a start is
// reported again. Main thread.
class Achievements {
public:
    static constexpr const char* kFolder = "AchievementsAndLeaderboards";
    static constexpr const char* kFile = "AchievementsAndLeaderboards/AchievementsData.txt";
    static constexpr float kResendDelaySeconds = 10.0f;

    static constexpr const char* kUnlockedEvent = "AchievementUnlocked";
    static constexpr const char* kUpdatedEvent = "AchievementUpdated";
    static constexpr const char* kUnlockConfirmedEvent = "AchievementUnlockConfirmed";
    static constexpr const char* kUpdatedConfirmedEvent = "AchievementUpdatedConfirmed";
    static constexpr const char* kUnlockRequestEvent = "AchievementUnlock";
    static constexpr const char* kUpdateRequestEvent = "AchievementUpdate";

    // Loads the file, connects to the provider (none: changes stay unconfirmed) and listens to the bus.
    static void Init(std::shared_ptr<IAchievementsAndLeaderboardsProvider> provider);
    static void Unlock(const std::string& name);
    static void UpdateProgress(const std::string& name, double progress);
    static bool IsUnlocked(const std::string& name);
    static double GetProgress(const std::string& name);
    static bool GetConfirmationState(const std::string& name);
    static std::vector<std::string> GetUpdatedList();
    static void ManualSendUnconfirmedToProvider();
    static void Open();

    static void OnAchievementUnlock(const Events::EventArgs<>* args);
    static void OnAchievementUpdate(const Events::EventArgs<>* args);

    static bool started();
    static ConfirmedValueStore& store();
    static void ResetForTesting();

private:
    static void SendUnconfirmedToProvider();
    static void ProviderAchievementUpdated(const std::string& name, double progress);
    static void ProviderAchievementUnlocked(const std::string& name);
};

}  // namespace Keltra::AchievementsAndLeaderboards
