/*
 * Keeps the named providers in registration order and decides which one, if any, the achievement
 * and leaderboard stores start with. Providers must be registered before Init, which reads the
 * settings, initialises all of them or just the chosen one, and hands the result to both stores.
 * When none can start, the stores are given a null provider.
 */
#include "services/achievements/AchievementsAndLeaderboardsSystem.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/StaticResets.h"
#include "framework/logs/Log.h"
#include "services/achievements/Achievements.h"
#include "services/achievements/Leaderboards.h"

namespace Keltra::AchievementsAndLeaderboards {

namespace {

const Logs::Log log("AchievementsAndLeaderboardsSystem");

struct State {
    std::vector<std::pair<std::string, AchievementsAndLeaderboardsSystem::ProviderPtr>> providers;
    AchievementsAndLeaderboardsSystemSettings* settings = nullptr;
};

State& S() {
    static State state;
    return state;
}

auto Find(const std::string& name) {
    auto& providers = S().providers;
    return std::find_if(providers.begin(), providers.end(), [&](const auto& p) { return p.first == name; });
}

// An exception counts as a failed start, so one provider cannot keep the others or the stores from
// starting.
bool TryInit(const std::string& name, IAchievementsAndLeaderboardsProvider& provider) {
    try {
        return provider.Init();
    } catch (const std::exception& e) {
        log.Error("'" + name + "' failed to initialise: " + e.what(), "Init");
    } catch (...) {
        log.Error("'" + name + "' failed to initialise", "Init");
    }
    return false;
}

// Achievements takes only its first start, so the choice of provider must be final by now.
void StartStores(const AchievementsAndLeaderboardsSystem::ProviderPtr& provider) {
    Achievements::Init(provider);
    Leaderboards::Init(provider);
}

}  // namespace

bool AchievementsAndLeaderboardsSystem::RegisterProvider(const std::string& name, ProviderPtr provider) {
    // The first registration of a name stands; a duplicate or a null provider is refused.
    if (!provider || Find(name) != S().providers.end()) return false;
    S().providers.emplace_back(name, std::move(provider));
    return true;
}

bool AchievementsAndLeaderboardsSystem::UnRegisterProvider(const std::string& name) {
    auto it = Find(name);
    if (it == S().providers.end()) return false;
    // Achievements holds its own shared pointer, so removal here does not detach a provider it
    // already uses.
    S().providers.erase(it);
    return true;
}

bool AchievementsAndLeaderboardsSystem::HasProvider(const std::string& name) {
    return Find(name) != S().providers.end();
}

bool AchievementsAndLeaderboardsSystem::GetProvider(const std::string& name, ProviderPtr* provider) {
    auto it = Find(name);
    const bool found = it != S().providers.end();
    // The caller's pointer is cleared for an unknown name, so it does not keep an old provider.
    if (provider) *provider = found ? it->second : nullptr;
    return found;
}

bool AchievementsAndLeaderboardsSystem::GetProvider(std::string* name, ProviderPtr* provider) {
    auto& providers = S().providers;
    // The test provider wins wherever it stands in the list; otherwise the earliest registered one
    // is taken.
    auto it = Find(kTestProviderName);
    if (it == providers.end()) it = providers.begin();
    const bool found = it != providers.end();
    if (name) *name = found ? it->first : std::string();
    if (provider) *provider = found ? it->second : nullptr;
    return found;
}

std::vector<std::string> AchievementsAndLeaderboardsSystem::ProviderNames() {
    std::vector<std::string> names;
    for (const auto& [name, provider] : S().providers) names.push_back(name);
    return names;
}

void AchievementsAndLeaderboardsSystem::Init() {
    State& s = S();
    s.settings = AchievementsAndLeaderboardsSystemSettings::instance;
    if (!s.settings)
        log.Warning("no AchievementsAndLeaderboardsSystemSettings record: using its defaults", "Init");
    // Without settings only the chosen provider is initialised.
    const bool initAll = s.settings && s.settings->autoInitAllProviders;
    if (initAll) {
        // A snapshot: failed entries leave the registry while it is walked.
        const auto snapshot = s.providers;
        // With three registered and the first failing, the second becomes the earliest left for
        // GetProvider to choose, unless the test provider is among them.
        for (const auto& [name, provider] : snapshot)
            if (!TryInit(name, *provider)) UnRegisterProvider(name);
    }
    std::string name;
    ProviderPtr provider;
    if (!GetProvider(&name, &provider)) {
        log.Warning("no achievements provider: progress stays local until one confirms it", "Init");
        StartStores(nullptr);
        return;
    }
    // With initAll set the provider was already initialised above, so it is not started twice.
    if (!initAll && !TryInit(name, *provider)) {
        log.Warning("provider '" + name + "' did not start: progress stays local", "Init");
        StartStores(nullptr);
        return;
    }
    StartStores(provider);
}

AchievementsAndLeaderboardsSystemSettings* AchievementsAndLeaderboardsSystem::settings() {
    // Before Init has stored a record, the current instance is used directly.
    return S().settings ? S().settings : AchievementsAndLeaderboardsSystemSettings::instance;
}

void AchievementsAndLeaderboardsSystem::ResetForTesting() {
    S() = State();
}
TOLVARAN_STATIC_RESET(&AchievementsAndLeaderboardsSystem::ResetForTesting);

}  // namespace Keltra::AchievementsAndLeaderboards
