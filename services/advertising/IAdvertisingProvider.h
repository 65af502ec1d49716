#pragma once
#include <string>

namespace Keltra::AdvertisingSystems {

// What an ad network's provider offers the game (see Advertising for how callers use it).
class IAdvertisingProvider {
public:
    virtual ~IAdvertisingProvider() = default;
    // True when the provider is usable.
    virtual bool Init() = 0;
    virtual bool IsRewardedVideoReady(bool ignoreTime) = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void ShowRewardedVideo() = 0;
    virtual void ShowRewardedVideo(const std::string& placementName) = 0;
};

}  // namespace Keltra::AdvertisingSystems
