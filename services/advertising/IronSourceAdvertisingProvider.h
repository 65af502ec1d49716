#pragma once
#include <memory>
#include <string>

#include "engine/sdk/AdMediation.h"
#include "framework/events/EventArgs.h"
#include "services/advertising/IAdvertisingProvider.h"
#include "services/advertising/IronSourceIdSettings.h"
#include "services/advertising/IronSourceRuntimeSettings.h"

namespace Keltra::AdvertisingSystems::IronSourceProvider {

// The game's ad provider: rewarded videos of the ad-mediation network (see AdRewardedVideo). It passes the
// player's consent to the network when it initialises, so it must be selected after the consent scene.
class IronSourceAdvertisingProvider : public IAdvertisingProvider {
public:
    static constexpr const char* kName = "IronSourceAdvertisingProvider";
    static constexpr const char* kAdPlatform = "ironSource";

    // Start-up hook (order 0): makes the provider and registers it under kName.
    static void CreateAndRegisterProvider();
    static std::shared_ptr<IronSourceAdvertisingProvider> instance();
    static bool initialized();
    static const IronSourceRuntimeSettings* runtimeSettings();
    static const IronSourceIdSettings* idSettings();

    // False without both settings records. Initialises the network once; later calls answer true.
    bool Init() override;
    bool IsRewardedVideoReady(bool ignoreTime) override;
    void LoadRewardedVideo() override;
    void ShowRewardedVideo() override;
    void ShowRewardedVideo(const std::string& placementName) override;

    // "ApplicationPauseStateChanged" with EventArgs<bool>, handed to the network.
    static void OnApplicationPauseStateChanged(const Events::EventArgs<>* args);
    // The network's impression data, on its thread.
    static void OnImpressionData(std::shared_ptr<const Engine::Sdk::ImpressionData> data);

    // Leaves the bus and forgets the provider (tests).
    static void ResetForTesting();
};

}  // namespace Keltra::AdvertisingSystems::IronSourceProvider
