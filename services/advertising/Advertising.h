#pragma once
#include <string>

#include "engine/core/Component.h"
#include "services/advertising/AdvertisingSystem.h"

namespace Keltra::AdvertisingSystems {

// The game's one way to rewarded videos. The component, on a persistent object of "Setup" (created once per
// process, after the consent scene, because the provider reads the player's consent when it initialises),
// selects the provider; the static operations forward to it and do nothing (or answer false) without one.
//
// A feature that pays for a video follows this sequence, and a new caller follows it too:
//
//     if (!Advertising::IsRewardedVideoReady(false)) return;          // 1. the cool-down counts: no offer
//     EventSystem::RegisterEventListenerOneTime(                     // 2. one-time listener for the result
//         AdvertisingEvent::RewardedVideoRewarded, Listener::Of(this, &Shop::OnRewarded));
//     Advertising::ShowRewardedVideo("iap_shop");                    // 3. the caller's placement name
//     void Shop::OnRewarded(const EventArgs<>* args) {               // 4. pay only on EventArgs<bool> true
//         if (auto* a = ArgsAs<EventArgs<bool>>(args); a && a->value) Grant();
//     }
//
// The show itself reports nothing; the result comes as "AdvertisingRewardedVideoRewarded", once per show.
class Advertising : public Engine::Behaviour {
public:
    static bool IsRewardedVideoReady(bool ignoreTimeLimit);
    static void LoadRewardedVideo();
    static void ShowRewardedVideo();
    static void ShowRewardedVideo(const std::string& placementName);

    // The selected provider (null without one), its registry name and whether its Init succeeded.
    static AdvertisingSystem::ProviderPtr advertisingProvider();
    static const std::string& providerName();
    static bool providerInitialised();

    const char* TypeName() const override { return "Advertising"; }
    // Selects the provider: the registry's choice, initialised unless every provider already was; one whose
    // Init fails is dropped and the next one tried.
    void Awake() override;

    static void ResetForTesting();
};

}  // namespace Keltra::AdvertisingSystems
