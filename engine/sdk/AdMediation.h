#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Sdk {

// One paid impression as the network reports it.
struct ImpressionData {
    std::string adNetwork;
    std::string adUnit;
    std::string instanceName;
    std::optional<double> revenue;
    std::optional<double> lifetimeRevenue;
};

// The rewarded-video callbacks of the network. They arrive on a worker thread (or on the thread of a
// test's Deliver), never on the caller's stack.
struct RewardedVideoCallbacks {
    std::function<void()> onAdReady;
    std::function<void(int code, const std::string& description)> onAdLoadFailed;
    std::function<void()> onAdOpened;
    std::function<void()> onAdStarted;
    std::function<void()> onAdEnded;
    std::function<void()> onAdClicked;
    std::function<void()> onAdClosed;
    std::function<void()> onAdRewarded;
    std::function<void(int code, const std::string& description)> onAdShowFailed;
};

// Stands in for the ad-mediation network's SDK: the calls a game makes, each recorded in order (the
// application key shows as <key>; availability queries are not recorded), and scripted answers delivered on
// a worker after delays on the engine clock, so headless runs repeat; a test can hold them and Deliver
// them itself. Nothing goes over the network. Safe from any thread.
//
// Load modes: ready after MS (default 500 ms), fail with CODE TEXT after MS, never. Show modes: watch (the
// reward 1 s into the video, the close GAP ms later, default 50; close-first swaps them), late (closed at
// 1 s, rewarded GAP ms later), skip (closed at 1 s, no reward), fail CODE TEXT (the show fails at once). A
// watched show reports one impression with its reward. A show consumes the loaded video; Expire drops it.
class AdMediation {
public:
    struct LoadMode {
        enum class Kind { Ready, Fail, Never } kind = Kind::Ready;
        int delayMs = 500;
        int code = 0;
        std::string description;
    };
    struct ShowMode {
        enum class Kind { Watch, Late, Skip, Fail } kind = Kind::Watch;
        bool closeFirst = false;
        int gapMs = 50;
        int code = 0;
        std::string description;
    };
    static constexpr int kVideoMs = 1000;

    // ---- The SDK's surface ----
    static void SetConsent(bool consent);
    static void SetMetaData(const std::string& key, const std::string& value);
    static void SetManualLoadRewardedVideo(bool manual);
    static void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
    static void SetRewardedVideoCallbacks(RewardedVideoCallbacks callbacks);
    // Null data is possible: the network reported an impression without details.
    static void SetImpressionDataCallback(
        std::function<void(std::shared_ptr<const ImpressionData>)> callback);
    static void LoadRewardedVideo();
    static bool IsRewardedVideoAvailable();
    static void ShowRewardedVideo();
    static void ShowRewardedVideo(const std::string& placementName);
    static void OnApplicationPause(bool paused);

    // ---- Scripted answers ----
    static void SetLoadMode(LoadMode mode);
    static void SetShowMode(ShowMode mode);
    // "ready [MS]", "fail CODE TEXT [MS]", "never"; false with a reason for anything else.
    static bool ParseLoadMode(const std::vector<std::string>& words, LoadMode& mode, std::string& error);
    // "watch [close-first] [GAP_MS]", "late GAP_MS", "skip", "fail CODE TEXT".
    static bool ParseShowMode(const std::vector<std::string>& words, ShowMode& mode, std::string& error);
    // The loaded video stops being available.
    static void Expire();

    // Held: answers wait, in the order they are due, for Deliver instead of a worker.
    static void SetHoldCallbacks(bool hold);
    static int heldCount();
    // Delivers up to `count` held answers (all with -1) on the calling thread; returns how many ran.
    static int Deliver(int count = -1);

    // "NAME(ARGS)" of every call, oldest first.
    static std::vector<std::string> Calls();
    // Drops every answer still to come and forgets the calls, modes and video (tests).
    static void ResetForTesting();
};

}  // namespace Engine::Sdk
