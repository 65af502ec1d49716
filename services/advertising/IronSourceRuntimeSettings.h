#pragma once
#include <string>

#include "framework/settings/BaseSettings.h"

namespace Keltra::AdvertisingSystems::IronSourceProvider {

// content/settings/IronSourceRuntimeSettings.json: how the rewarded video behaves.
class IronSourceRuntimeSettings : public Settings::BaseSettings {
public:
    static IronSourceRuntimeSettings* instance;

    // Seconds after a close before the next video is offered.
    int32_t rewardedVideoTimeBetween = 1;
    // Seconds a show that had to load first waits for the video.
    int32_t rewardedVideoLoadTimeout = 3;
    // Load the next video after each show.
    bool autoLoadRewardedVideo = true;
    // The meta-data key by which the second mediated network is told the audience is not child-directed.
    std::string childProtectionMetaDataKey;

    static void Reflect(Engine::Reflector<IronSourceRuntimeSettings>& r) {
        r.Field("rewardedVideoTimeBetween", &IronSourceRuntimeSettings::rewardedVideoTimeBetween)
            .Field("rewardedVideoLoadTimeout", &IronSourceRuntimeSettings::rewardedVideoLoadTimeout)
            .Field("autoLoadRewardedVideo", &IronSourceRuntimeSettings::autoLoadRewardedVideo)
            .Field("childProtectionMetaDataKey", &IronSourceRuntimeSettings::childProtectionMetaDataKey);
    }
    void Init() override;
    ~IronSourceRuntimeSettings() override;
};

}  // namespace Keltra::AdvertisingSystems::IronSourceProvider
