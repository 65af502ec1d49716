/*
 * Keeps the ad providers as name and shared pointer pairs in a vector, so lookups are linear and
 * registration order decides the default choice. The list and the settings pointer live in one
 * state object that the methods reach through S(). Init takes the settings first and then runs the
 * providers if the record asks for it, while settings() takes them on demand when it is called
 * earlier.
 */
#include "services/advertising/AdvertisingSystem.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/StaticResets.h"
#include "framework/logs/Log.h"

namespace Keltra::AdvertisingSystems {

namespace {

const Logs::Log log("AdvertisingSystem");

struct State {
    std::vector<std::pair<std::string, AdvertisingSystem::ProviderPtr>> providers;
    // Borrowed from the record's static pointer, not owned here.
    AdvertisingSystemSettings* settings = nullptr;
    bool settingsTaken = false;
};

// Built on first use, so it is ready whichever start-up hook asks first.
State& S() {
    static State state;
    return state;
}

auto Find(const std::string& name) {
    auto& providers = S().providers;
    return std::find_if(providers.begin(), providers.end(), [&](const auto& p) { return p.first == name; });
}

void TakeSettings() {
    State& s = S();
    s.settings = AdvertisingSystemSettings::instance;
    // Set even when the record is null, so settings() neither looks again nor repeats the warning.
    // Init calls this function directly and does look again.
    s.settingsTaken = true;
    if (!s.settings) log.Warning("no AdvertisingSystemSettings record: using its defaults", "Init");
}

}  // namespace

bool AdvertisingSystem::RegisterProvider(const std::string& name, ProviderPtr provider) {
    if (!provider || Find(name) != S().providers.end()) return false;
    S().providers.emplace_back(name, std::move(provider));
    return true;
}

bool AdvertisingSystem::UnregisterProvider(const std::string& name) {
    auto it = Find(name);
    if (it == S().providers.end()) return false;
    S().providers.erase(it);
    return true;
}

bool AdvertisingSystem::HasProvider(const std::string& name) {
    return Find(name) != S().providers.end();
}

bool AdvertisingSystem::GetProvider(const std::string& name, ProviderPtr* provider) {
    auto it = Find(name);
    const bool found = it != S().providers.end();
    if (provider) *provider = found ? it->second : nullptr;
    return found;
}

bool AdvertisingSystem::GetProvider(std::string* name, ProviderPtr* provider) {
    auto& providers = S().providers;
    auto it = Find(kFakeProviderName);
    // With A and B registered and no fake provider this picks A. On an empty list begin() equals
    // end(), so found is false.
    if (it == providers.end()) it = providers.begin();
    const bool found = it != providers.end();
    if (name) *name = found ? it->first : std::string();
    if (provider) *provider = found ? it->second : nullptr;
    return found;
}

std::vector<std::string> AdvertisingSystem::ProviderNames() {
    std::vector<std::string> names;
    for (const auto& [name, provider] : S().providers) names.push_back(name);
    return names;
}

void AdvertisingSystem::Init() {
    TakeSettings();
    if (!autoInitAllProviders()) return;
    // A snapshot: failed entries leave the registry while it is walked.
    const auto snapshot = S().providers;
    // The copy shares ownership of each provider and has its own names, so both stay valid after
    // UnregisterProvider erases the original entry.
    for (const auto& [name, provider] : snapshot) {
        bool usable = false;
        try {
            usable = provider->Init();
        } catch (const std::exception& e) {
            log.Error("'" + name + "' failed to initialise: " + e.what(), "Init");
        } catch (...) {
            log.Error("'" + name + "' failed to initialise", "Init");
        }
        // An exception leaves usable false, so a throwing provider is dropped just like one that
        // returns false.
        if (!usable) UnregisterProvider(name);
    }
}

AdvertisingSystemSettings* AdvertisingSystem::settings() {
    if (!S().settingsTaken) TakeSettings();
    return S().settings;
}

bool AdvertisingSystem::autoInitAllProviders() {
    AdvertisingSystemSettings* record = settings();
    return record && record->autoInitAllProviders;
}

void AdvertisingSystem::ResetForTesting() {
    S() = State();
}
TOLVARAN_STATIC_RESET(&AdvertisingSystem::ResetForTesting);

}  // namespace Keltra::AdvertisingSystems
