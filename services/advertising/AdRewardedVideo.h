#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Routine.h"
#include "services/advertising/IronSourceRuntimeSettings.h"

namespace Keltra::AdvertisingSystems::IronSourceProvider {

// The one rewarded video that can be loaded or shown at a time, over the ad-mediation network: manual
// loading, a cool-down after each close that survives restarts, a show that loads first when nothing is
// loaded, and the network's "rewarded" and "closed", which come in either order on its threads, turned into
// exactly one "AdvertisingRewardedVideoRewarded" per show.
//
// The network's callbacks only queue work on the main thread (one action a frame); the flags are touched on
// the main thread only. The settle wait (0.1 s) and the load-then-show wait run in real time on the
// main-thread queue's host, so they go on while game time is paused for the video.
class AdRewardedVideo {
public:
    static constexpr const char* kLastCloseTimeKey =
        "Keltra.AdvertisingSystems.IronSourceProvider.AdRewardedVideo.lastCloseTime";
    static constexpr double kSettleSeconds = 0.1;

    // Binds the network's callbacks and reads the last close time.
    static void Init(const IronSourceRuntimeSettings* settings);

    static bool IsVideoReady(bool ignoreTime);
    static bool IsTimeReady(bool ignoreTime);
    static void LoadVideo();
    static void ShowVideo(const std::string& placementName);

    static bool IsVideoLoaded();
    // Whole seconds until the cool-down ends (0 or less once it has).
    static int64_t GetRemainingTime();
    // Starts the cool-down: from the next queued action on, now is the last close.
    static void UpdateLastCloseTime();
    // A rewarded video of another network was closed: the cool-down starts all the same.
    static void OnOtherRewardedVideoAdClosed();

    // The network's callbacks, on its threads.
    static void RewardedVideoLoaded();
    static void RewardedVideoLoadFailed(int code, const std::string& description);
    static void RewardedVideoOpened();
    static void RewardedVideoStarted();
    static void RewardedVideoEnded();
    static void RewardedVideoClicked();
    static void RewardedVideoClosed();
    static void RewardedVideoRewarded();
    static void RewardedVideoShowFailed(int code, const std::string& description);

    static bool isLoading();
    static bool isShown();
    static bool waitStarted();
    static bool rewardCalled();
    static bool rewarded();
    static bool loadShowRunning();
    static int64_t lastCloseTime();
    // The Unix time in whole seconds, from the session clock.
    static int64_t Now();

    static void ResetForTesting();

private:
    static void LoadLastCloseTime();
    static Engine::Routine LoadShow();
    static Engine::Routine Wait();
    static void StartWait();
    static void WaitOver();
    static void RewardedCallbacks();
    static void ClosedCallbacks();
    static void RewardedVideoAvailabilityChanged(bool available);
    static void EndLoadShowWithoutVideo();
};

}  // namespace Keltra::AdvertisingSystems::IronSourceProvider
