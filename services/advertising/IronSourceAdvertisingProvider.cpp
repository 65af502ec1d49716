/*
 * Adapts the ad mediation SDK to the provider interface and leaves the rewarded video logic to
 * AdRewardedVideo. The shared state has an initialized flag that the ready, load and show calls
 * check, so they are refused until Init succeeds. Init passes consent and meta-data, starts the
 * network, connects the callbacks and announces itself last. Impression data flows the other way,
 * from the SDK callback through the main thread queue to an event on the bus.
 */
#include "services/advertising/IronSourceAdvertisingProvider.h"

#include "engine/core/StaticResets.h"
#include "framework/events/EventSystem.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "services/advertising/AdRewardedVideo.h"
#include "services/advertising/AdvertisingEvent.h"
#include "services/advertising/AdvertisingSystem.h"
#include "services/advertising/OnImpressionSuccessEventArgs.h"
#include "services/consent/ConsentManager.h"

namespace Keltra::AdvertisingSystems::IronSourceProvider {

namespace {

using Engine::Sdk::AdMediation;
using Events::EventSystem;
using Events::Listener;

const Logs::Log log("IronSourceAdvertisingProvider");

struct State {
    std::shared_ptr<IronSourceAdvertisingProvider> instance;
    bool initialized = false;
    // Both settings pointers are borrowed, so the records must outlive their use here.
    const IronSourceRuntimeSettings* runtimeSettings = nullptr;
    const IronSourceIdSettings* idSettings = nullptr;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void IronSourceAdvertisingProvider::CreateAndRegisterProvider() {
    S().instance = std::make_shared<IronSourceAdvertisingProvider>();
    // The registry and this state share ownership, so instance() still answers after the registry
    // drops the provider.
    AdvertisingSystem::RegisterProvider(kName, S().instance);
}

std::shared_ptr<IronSourceAdvertisingProvider> IronSourceAdvertisingProvider::instance() {
    return S().instance;
}

bool IronSourceAdvertisingProvider::initialized() {
    return S().initialized;
}

const IronSourceRuntimeSettings* IronSourceAdvertisingProvider::runtimeSettings() {
    return S().runtimeSettings;
}

const IronSourceIdSettings* IronSourceAdvertisingProvider::idSettings() {
    return S().idSettings;
}

bool IronSourceAdvertisingProvider::Init() {
    State& s = S();
    // Consent is read during the first successful Init; repeated calls return here without sending
    // it again.
    if (s.initialized) return true;
    s.runtimeSettings = IronSourceRuntimeSettings::instance;
    s.idSettings = IronSourceIdSettings::instance;
    // A failure leaves initialized false, so a later Init reads both records afresh and can
    // succeed once they exist.
    if (!s.runtimeSettings || !s.idSettings) {
        log.Error("the IronSourceRuntimeSettings and IronSourceIdSettings records are needed", "Init");
        return false;
    }
    const bool consent = Consent::ConsentManager::IsConsentGranted();
    // Consent and meta-data are handed over before AdMediation::Init, so they are in place when
    // the network starts. The do_not_sell value is the inverse of consent: granted gives "false",
    // refused gives "true".
    AdMediation::SetConsent(consent);
    AdMediation::SetMetaData("do_not_sell", consent ? "false" : "true");
    AdMediation::SetMetaData("is_child_directed", "false");
    AdMediation::SetMetaData("AdMob_TFUA", "false");
    AdMediation::SetMetaData(s.runtimeSettings->childProtectionMetaDataKey, "false");
    AdMediation::SetMetaData("Pangle_COPPA", "0");
    AdMediation::SetManualLoadRewardedVideo(true);
    AdMediation::Init(s.idSettings->ironSourceIdAndroid, {"INTERSTITIAL", "REWARDED_VIDEO", "BANNER"});
    AdRewardedVideo::Init(s.runtimeSettings);
    AdMediation::SetImpressionDataCallback(&OnImpressionData);
    EventSystem::RegisterEventListener(OtherGameEvents::ApplicationPauseStateChanged,
                                       Listener::Of(&OnApplicationPauseStateChanged));
    // Set before the event is raised, so a listener that asks for readiness or a load in its
    // handler already passes the initialized checks.
    s.initialized = true;
    EventSystem::CallEvent(AdvertisingEvent::Initialized);
    return true;
}

bool IronSourceAdvertisingProvider::IsRewardedVideoReady(bool ignoreTime) {
    return S().initialized && AdRewardedVideo::IsVideoReady(ignoreTime);
}

void IronSourceAdvertisingProvider::LoadRewardedVideo() {
    if (S().initialized) AdRewardedVideo::LoadVideo();
}

void IronSourceAdvertisingProvider::ShowRewardedVideo() {
    ShowRewardedVideo("");
}

void IronSourceAdvertisingProvider::ShowRewardedVideo(const std::string& placementName) {
    if (!S().initialized) {
        log.Warning("show refused: the provider is not initialised", "ShowRewardedVideo");
        return;
    }
    // Readiness is asked with ignoreTime true, whatever the caller passed to IsRewardedVideoReady
    // earlier. A refusal here only logs a warning and raises no event, so callers should check
    // readiness first.
    if (!AdRewardedVideo::IsVideoReady(true)) {
        log.Warning(AdRewardedVideo::isShown() ? "show refused: a video is on screen"
                                               : "show refused: a load is outstanding",
                    "ShowRewardedVideo");
        return;
    }
    AdRewardedVideo::ShowVideo(placementName);
}

void IronSourceAdvertisingProvider::OnApplicationPauseStateChanged(const Events::EventArgs<>* args) {
    if (const auto* paused = Events::ArgsAs<Events::EventArgs<bool>>(args))
        AdMediation::OnApplicationPause(paused->value);
}

void IronSourceAdvertisingProvider::OnImpressionData(
    std::shared_ptr<const Engine::Sdk::ImpressionData> data) {
    // The lambda captures the shared pointer by value, which keeps the data alive until the main
    // thread runs it. Listeners are therefore called on the main thread and not inside the
    // network's callback.
    MainThreads::MainThreadQueue::Enqueue([data] {
        if (!data) return;
        OnImpressionSuccessEventArgs args;
        args.ad_platform = kAdPlatform;
        // The network name fills both ad_source and ad_network. The currency is fixed to USD, and
        // revenue is passed on without conversion.
        args.ad_source = data->adNetwork;
        args.ad_unit_name = data->adUnit;
        args.ad_format = data->instanceName;
        args.currency = "USD";
        args.revenue = data->revenue;
        args.ad_network = data->adNetwork;
        args.lifeTimeRevenue = data->lifetimeRevenue;
        EventSystem::CallEvent(AdvertisingEvent::ImpressionSuccess, args);
    });
}

void IronSourceAdvertisingProvider::ResetForTesting() {
    EventSystem::UnRegisterEventListener(OtherGameEvents::ApplicationPauseStateChanged,
                                         Listener::Of(&OnApplicationPauseStateChanged));
    // Releases only this state's reference to the provider; the registry's is released by its own
    // reset. The next Init runs the whole sequence again.
    S() = State();
}
TOLVARAN_STATIC_RESET(&IronSourceAdvertisingProvider::ResetForTesting);

}  // namespace Keltra::AdvertisingSystems::IronSourceProvider
