#include "services/advertising/AdvertisingCommands.h"

#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "services/advertising/Advertising.h"
#include "services/advertising/AdvertisingEvent.h"
#include "services/advertising/DisableSoundOnAd.h"

namespace Keltra::AdvertisingSystems {

namespace {

using Args = std::vector<std::string>;
using Events::EventArgs;

const Logs::Log log("Advertising");

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

// One offer made from the console: its own listener, so several offers wait side by side.
struct Offer {
    std::string placement;
    bool answered = false;

    void OnRewarded(const EventArgs<>* args) {
        const auto* result = Events::ArgsAs<EventArgs<bool>>(args);
        answered = true;
        log.Info("ads.offer " + placement + ": rewarded=" + (result && result->value ? "true" : "false"));
    }
};

std::list<std::unique_ptr<Offer>>& Offers() {
    static std::list<std::unique_ptr<Offer>> offers;
    return offers;
}

void Info(const Args&) {
    std::string registry;
    for (const std::string& name : AdvertisingSystem::ProviderNames())
        registry += (registry.empty() ? "" : ",") + name;
    const bool selected = Advertising::advertisingProvider() != nullptr;
    log.Info("ads provider=" + (selected ? Advertising::providerName() : std::string("none")) +
             " initialised=" + YesNo(selected && Advertising::providerInitialised()) +
             " registry=" + (registry.empty() ? std::string("none") : registry) +
             " muted=" + YesNo(DisableSoundOnAd::soundDisabled()));
}

void MakeOffer(const Args& args) {
    if (args.size() != 1) {
        log.Warning("usage: ads.offer PLACEMENT", "ads.offer");
        return;
    }
    const std::string& placement = args[0];
    if (!Advertising::IsRewardedVideoReady(false)) {
        log.Info("ads.offer " + placement + ": not ready");
        return;
    }
    // Answered offers have left the bus (their listeners were one-time).
    Offers().remove_if([](const std::unique_ptr<Offer>& o) { return o->answered; });
    Offer* offer = Offers().emplace_back(std::make_unique<Offer>(Offer{placement})).get();
    Events::EventSystem::RegisterEventListenerOneTime(AdvertisingEvent::RewardedVideoRewarded,
                                                      Events::Listener::Of(offer, &Offer::OnRewarded));
    log.Info("ads.offer " + placement + ": show requested");
    Advertising::ShowRewardedVideo(placement);
}

}  // namespace

void AdvertisingCommands::Register() {
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("ads.info", &Info, "ads.info");
    CommandConsole::RegisterCommand("ads.offer", &MakeOffer, "ads.offer PLACEMENT");
    CommandConsole::RegisterValue("audio.volume", [] {
        char text[32];
        std::snprintf(text, sizeof text, "%g", Engine::AudioListener::volume());
        return std::string(text);
    });
}

}  // namespace Keltra::AdvertisingSystems
