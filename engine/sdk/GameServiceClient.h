#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine::Sdk {

// Stands in for the online game service's client (sign-in, achievement progress, scores, the service's two
// screens). Answers come on a worker after delays on the engine clock, so headless runs repeat; a test can
// hold them and Deliver them itself. Each answer is handed to the dispatcher (the game's main-thread queue)
// when one is set. Nothing goes over the network. Safe from any thread.
//
// Sign-in modes: ok|fail|never [MS] (default ok after 200 ms); SignOut ends the session at once. Report
// modes: ok|fail|never [MS] (default ok after 50 ms), taken when a report is sent.
class GameServiceClient {
public:
    struct Mode {
        enum class Kind { Ok, Fail, Never } kind = Kind::Ok;
        int delayMs = 0;
    };
    static constexpr int kSignInMs = 200;
    static constexpr int kReportMs = 50;

    // One report as the service saw it; frames of the game's frame loop, -1 while unanswered.
    struct Report {
        std::string id;
        std::string value;
        int sentFrame = -1;
        int answeredFrame = -1;
        enum class Result { None, Ok, Fail } result = Result::None;
    };

    using Dispatcher = std::function<void(std::function<void()>)>;
    using ResultCallback = std::function<void(bool success)>;

    // ---- The client's surface ----
    static void Activate();
    static void SetDebugLog(bool enabled);
    static bool IsAuthenticated();
    static void Authenticate(ResultCallback callback);
    static void ReportProgress(const std::string& id, double percent, ResultCallback callback);
    static void ReportScore(int64_t score, const std::string& id, ResultCallback callback);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();

    // ---- Scripted answers ----
    static void SetDispatcher(Dispatcher dispatcher);
    static void SetSignInMode(Mode mode);
    static void SetReportMode(Mode mode);
    static void SignOut();
    // "ok|fail|never [MS]"; false with a reason for anything else. `defaultMs` when MS is left out.
    static bool ParseMode(const std::vector<std::string>& words, int defaultMs, Mode& mode,
                          std::string& error);

    static void SetHoldCallbacks(bool hold);
    static int heldCount();
    // Delivers up to `count` held answers (all with -1) on the calling thread; returns how many ran.
    static int Deliver(int count = -1);

    // Every report in sending order, and every screen shown ("achievements", "leaderboards").
    static std::vector<Report> Reports();
    static std::vector<std::string> Screens();
    static bool activated();
    static bool debugLog();
    // Drops every answer still to come and forgets the session, modes and logs (tests).
    static void ResetForTesting();
};

}  // namespace Engine::Sdk
