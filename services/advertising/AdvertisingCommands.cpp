/*
 * Adds console commands that report the state of advertising, steer the mediation SDK's load and
 * show behaviour, and make an offer the way a game feature does. An offer checks readiness,
 * registers a one-time listener and then asks for the show; its result is logged later, when the
 * rewarded event arrives. Offers live in a static list between those two moments, because the
 * event system reaches them through a plain pointer.
 */
#include "services/advertising/AdvertisingCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/sdk/AdMediation.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "services/advertising/AdRewardedVideo.h"
#include "services/advertising/Advertising.h"
#include "services/advertising/AdvertisingEvent.h"
#include "services/advertising/DisableSoundOnAd.h"
#include "services/advertising/IronSourceAdvertisingProvider.h"

namespace Keltra::AdvertisingSystems {

namespace {

using Args = std::vector<std::string>;
using Events::EventArgs;

const Logs::Log log("Advertising");
const Logs::Log sdkLog("AdMediation");

using IronSource = IronSourceProvider::IronSourceAdvertisingProvider;

std::string Join(const std::vector<std::string>& words) {
    std::string text;
    // The separator goes in front of each word but the first, so "fail", "5", "text" becomes "fail
    // 5 text".
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

// One offer made from the console: its own listener, so several offers wait side by side.
struct Offer {
    std::string placement;
    // Marks an offer whose one-time listener has fired, which makes it free to be deleted.
    bool answered = false;

    void OnRewarded(const EventArgs<>* args) {
        // Arguments of another type give null here, and the offer then logs rewarded=false.
        const auto* result = Events::ArgsAs<EventArgs<bool>>(args);
        // Only marked, not removed: deleting the offer here would destroy the object whose method
        // is still running.
        answered = true;
        log.Info("ads.offer " + placement + ": rewarded=" + (result && result->value ? "true" : "false"));
    }
};

std::list<std::unique_ptr<Offer>>& Offers() {
    // Each offer has its own allocation, so its address stays the same while others come and go.
    static std::list<std::unique_ptr<Offer>> offers;
    return offers;
}

void Info(const Args&) {
    std::string registry;
    for (const std::string& name : AdvertisingSystem::ProviderNames())
        registry += (registry.empty() ? "" : ",") + name;
    const bool selected = Advertising::advertisingProvider() != nullptr;
    std::string line = "ads provider=" + (selected ? Advertising::providerName() : std::string("none")) +
                       " initialised=" + YesNo(selected && Advertising::providerInitialised()) +
                       " registry=" + (registry.empty() ? std::string("none") : registry) +
                       " muted=" + YesNo(DisableSoundOnAd::soundDisabled());
    // The loading, cool-down and similar fields come from AdRewardedVideo, which speaks for this
    // one provider only, so the line leaves them out for others.
    if (selected && Advertising::providerName() == IronSource::kName) {
        using IronSourceProvider::AdRewardedVideo;
        line += std::string(" loading=") + YesNo(AdRewardedVideo::isLoading()) +
                " loaded=" + YesNo(AdRewardedVideo::IsVideoLoaded()) +
                " shown=" + YesNo(AdRewardedVideo::isShown()) +
                " cooldown=" + std::to_string(std::max<int64_t>(0, AdRewardedVideo::GetRemainingTime()));
    }
    log.Info(line);
}

void Sdk(const Args& args) {
    using Engine::Sdk::AdMediation;
    // The words after the subcommand. The check for empty args keeps the iterator from stepping
    // past the end when the command is typed alone.
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    std::string error;
    const std::string what = args.empty() ? "" : args[0];
    // This and expire take no further words: "log now" matches no branch and ends at the usage
    // text.
    if (what == "log" && rest.empty()) {
        for (const std::string& call : AdMediation::Calls()) sdkLog.Info("ads.sdk call " + call);
        return;
    }
    if (what == "expire" && rest.empty()) {
        AdMediation::Expire();
        sdkLog.Info("ads.sdk expire");
        return;
    }
    if (what == "load") {
        AdMediation::LoadMode mode;
        // The mode has no value until parsing succeeds, so it is used only inside this branch. On
        // failure, control falls through to the warning at the end, which prints the error.
        if (AdMediation::ParseLoadMode(rest, mode, error)) {
            AdMediation::SetLoadMode(mode);
            sdkLog.Info("ads.sdk load " + Join(rest));
            return;
        }
    } else if (what == "show") {
        AdMediation::ShowMode mode;
        if (AdMediation::ParseShowMode(rest, mode, error)) {
            AdMediation::SetShowMode(mode);
            sdkLog.Info("ads.sdk show " + Join(rest));
            return;
        }
    } else {
        error = "usage: ads.sdk load ... | show ... | expire | log";
    }
    sdkLog.Warning(error, "ads.sdk");
}

void MakeOffer(const Args& args) {
    if (args.size() != 1) {
        log.Warning("usage: ads.offer PLACEMENT", "ads.offer");
        return;
    }
    const std::string& placement = args[0];
    // Passing false lets the cool-down count, so the console is refused an offer just as a player
    // would be.
    if (!Advertising::IsRewardedVideoReady(false)) {
        log.Info("ads.offer " + placement + ": not ready");
        return;
    }
    // Answered offers have left the bus (their listeners were one-time).
    Offers().remove_if([](const std::unique_ptr<Offer>& o) { return o->answered; });
    Offer* offer = Offers().emplace_back(std::make_unique<Offer>(Offer{placement})).get();
    // Registered before the show is requested, so the result cannot come before there is a
    // listener for it.
    Events::EventSystem::RegisterEventListenerOneTime(AdvertisingEvent::RewardedVideoRewarded,
                                                      Events::Listener::Of(offer, &Offer::OnRewarded));
    // Logged ahead of the call, so this line stands before the result even if the show answers at
    // once.
    log.Info("ads.offer " + placement + ": show requested");
    Advertising::ShowRewardedVideo(placement);
}

}  // namespace

void AdvertisingCommands::Register() {
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("ads.info", &Info, "ads.info");
    CommandConsole::RegisterCommand("ads.offer", &MakeOffer, "ads.offer PLACEMENT");
    CommandConsole::RegisterCommand("ads.sdk", &Sdk,
                                    "ads.sdk load ready [MS]|fail CODE TEXT [MS]|never | show watch "
                                    "[close-first] [GAP_MS]|late GAP_MS|skip|fail CODE TEXT | expire | log");
    CommandConsole::RegisterValue("audio.volume", [] {
        char text[32];
        // %g drops trailing zeros and keeps six significant digits, so 0.5 reads "0.5" and 1 reads
        // "1", well within the 32 characters.
        std::snprintf(text, sizeof text, "%g", Engine::AudioListener::volume());
        return std::string(text);
    });
}

}  // namespace Keltra::AdvertisingSystems
