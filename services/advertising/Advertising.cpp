/*
 * Selects one advertising provider in Awake and forwards the static calls to it. Awake goes
 * through the registry until a provider initialises, one throws, or none is left, and keeps the
 * outcome in a State that the static functions share. Until it has run there is no provider, so
 * requests do nothing and the readiness check answers false.
 */
#include "services/advertising/Advertising.h"

#include <exception>

#include "engine/core/StaticResets.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/logs/Log.h"

namespace Keltra::AdvertisingSystems {

TOLVARAN_COMPONENT(Advertising, "Advertising");

namespace {

const Logs::Log log("Advertising");

struct State {
    AdvertisingSystem::ProviderPtr provider;
    std::string name;
    bool initialised = false;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

bool Advertising::IsRewardedVideoReady(bool ignoreTimeLimit) {
    return S().provider && S().provider->IsRewardedVideoReady(ignoreTimeLimit);
}

void Advertising::LoadRewardedVideo() {
    if (S().provider) S().provider->LoadRewardedVideo();
}

void Advertising::ShowRewardedVideo() {
    // Without a provider no show begins and no result event follows, so a listener registered for
    // it would go on waiting; callers check readiness first.
    if (S().provider) S().provider->ShowRewardedVideo();
}

void Advertising::ShowRewardedVideo(const std::string& placementName) {
    if (S().provider) S().provider->ShowRewardedVideo(placementName);
}

AdvertisingSystem::ProviderPtr Advertising::advertisingProvider() {
    return S().provider;
}

const std::string& Advertising::providerName() {
    return S().name;
}

bool Advertising::providerInitialised() {
    return S().initialised;
}

void Advertising::Awake() {
    State& s = S();
    for (;;) {
        // Cleared on every pass, so a return below leaves it false unless a provider has proved
        // usable.
        s.initialised = false;
        if (!AdvertisingSystem::GetProvider(&s.name, &s.provider)) return;
        if (AdvertisingSystem::autoInitAllProviders()) {
            // Every provider still registered passed its Init at start-up.
            s.initialised = true;
            return;
        }
        bool usable = false;
        try {
            // The two ways to fail differ: a false answer drops this provider and tries the next,
            // while an exception ends the search with it still selected.
            usable = s.provider->Init();
        } catch (const std::exception& e) {
            // Kept but not initialised: its own operations refuse.
            log.Error("'" + s.name + "' failed to initialise: " + e.what(), "Awake");
            return;
        } catch (...) {
            log.Error("'" + s.name + "' failed to initialise", "Awake");
            return;
        }
        if (usable) {
            s.initialised = true;
            return;
        }
        log.Warning("'" + s.name + "' is not usable: trying the next provider", "Awake");
        // Removing it is what moves the loop on; otherwise the registry could offer the same one
        // again.
        AdvertisingSystem::UnregisterProvider(s.name);
    }
}

void Advertising::ResetForTesting() {
    S() = State();
}
TOLVARAN_STATIC_RESET(&Advertising::ResetForTesting);

}  // namespace Keltra::AdvertisingSystems
