#pragma once

namespace Keltra::AdvertisingSystems {

// The advertising vocabulary of the bus: each name is "Advertising" followed by the member's name.
struct AdvertisingEvent {
    static constexpr const char* Initialized = "AdvertisingInitialized";
    // EventArgs<bool>: a video became available (true) or a load failed (false).
    static constexpr const char* RewardedVideoAvailabilityChanged =
        "AdvertisingRewardedVideoAvailabilityChanged";
    static constexpr const char* RewardedVideoLoaded = "AdvertisingRewardedVideoLoaded";
    // EventArgs<int, std::string>: error code, description.
    static constexpr const char* RewardedVideoLoadFailed = "AdvertisingRewardedVideoLoadFailed";
    static constexpr const char* RewardedVideoLoadTimeout = "AdvertisingRewardedVideoLoadTimeout";
    static constexpr const char* RewardedVideoShown = "AdvertisingRewardedVideoShown";
    // EventArgs<int, std::string>: error code, description.
    static constexpr const char* RewardedVideoShowFailed = "AdvertisingRewardedVideoShowFailed";
    static constexpr const char* RewardedVideoOpened = "AdvertisingRewardedVideoOpened";
    static constexpr const char* RewardedVideoStarted = "AdvertisingRewardedVideoStarted";
    static constexpr const char* RewardedVideoEnded = "AdvertisingRewardedVideoEnded";
    static constexpr const char* RewardedVideoClicked = "AdvertisingRewardedVideoClicked";
    static constexpr const char* RewardedVideoClosed = "AdvertisingRewardedVideoClosed";
    // EventArgs<bool>: the one result of a show, true when the player earned the reward.
    static constexpr const char* RewardedVideoRewarded = "AdvertisingRewardedVideoRewarded";
    // OnImpressionSuccessEventArgs.
    static constexpr const char* ImpressionSuccess = "AdvertisingImpressionSuccess";
};

}  // namespace Keltra::AdvertisingSystems
