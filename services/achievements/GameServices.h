#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "services/achievements/IAchievementsAndLeaderboardsProvider.h"

namespace Keltra::GameServicesLogic {

// The game's achievements and leaderboards provider over the online game service: signs the player in, maps
// the game's names to the service's ids and sends one report at a time, each answer (on the main thread)
// confirming the value in the store. A report the service never answers counts as failed after 30 s of real
// time, so the reports behind it go on.
class GameServices : public AchievementsAndLeaderboards::IAchievementsAndLeaderboardsProvider {
public:
    static constexpr const char* kName = "GPG";
    static constexpr float kReportTimeoutSeconds = 30.0f;
    static constexpr float kScreenAfterSignInSeconds = 0.5f;
    static constexpr const char* kFirstLoginSuccessEvent = "GPGFirstLoginSuccess";
    static constexpr const char* kLoginStatusChangedEvent = "GPGLoginStatusChanged";
    static constexpr const char* kLoginSuccessfulKey = "GPGLoginSuccessful";
    static constexpr const char* kFirstLoginKey = "FirstLogin";

    // Start-up hook (order 0): makes the provider and registers it under "GPG".
    static void InitializeAndRegisterProvider();
    static std::shared_ptr<GameServices> instance();

    bool Init() override;
    bool IsAuthenticated() const;
    bool Login();
    // False, without contacting the service, when already signed in.
    bool Login(std::function<void(bool)> callback);

    void UpdateAchievementProgress(const std::string& name, double progress) override;
    void UnlockAchievement(const std::string& name) override;
    void UpdateLeaderboard(const std::string& name, double value) override;
    void OpenAchievements() override;
    void OpenLeaderboards() override;
    void ShowAchievementsUI();
    void ShowLeaderboardUI();

    // The end of one report: the next deferred one that can be sent goes out.
    static void OnCallback();
    // The game's name of the report waiting for its answer; empty when none.
    static std::string inFlight();
    static int queued();
    // The score the service keeps for `value`: truncated toward zero, NaN as 0, clamped to the int64 range.
    static int64_t ToScore(double value);
    const std::map<std::string, std::string>& achievementIds() const { return achievementIds_; }
    const std::map<std::string, std::string>& leaderboardIds() const { return leaderboardIds_; }

    static void ResetForTesting();

private:
    struct Report {
        std::string name;
        std::string id;
        bool score = false;
        double progress = 0;
        int64_t points = 0;
    };
    void Send(Report report);
    void Finish(uint64_t number, const Report& report, bool success);
    void OpenScreen(bool achievements);

    std::map<std::string, std::string> achievementIds_;
    std::map<std::string, std::string> leaderboardIds_;
};

}  // namespace Keltra::GameServicesLogic
