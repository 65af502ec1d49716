/*
 * Keeps leaderboard values in a local store and mirrors them to a provider. Update, called
 * directly or through the request event, stores a value, sends it on and raises the updated event;
 * the provider's answer comes back to ProviderLeaderboardUpdated, which checks it against the
 * stored value and announces the confirmation. Values still unconfirmed are sent again after a
 * delay that Init schedules, or on request. Without a provider, Update still stores the value and
 * raises its event.
 */
#include "services/achievements/Leaderboards.h"

#include <cmath>
#include <utility>

#include "engine/core/StaticResets.h"
#include "framework/events/EventSystem.h"
#include "framework/events/Listener.h"
#include "services/achievements/Achievements.h"
#include "services/achievements/AchievementsAndLeaderboardsSystem.h"
#include "services/achievements/ConfirmedValueStore.h"

namespace Keltra::AchievementsAndLeaderboards {

using Events::EventArgs;
using Events::EventSystem;
using Events::Listener;

namespace {

struct State {
    std::shared_ptr<IAchievementsAndLeaderboardsProvider> provider;
    bool started = false;
    int updatedToken = 0;
    // Counts resets. A resend scheduled before a reset still holds the old number, say 0 against
    // 1, and so sends nothing when it fires.
    int generation = 0;
};

State& S() {
    static State state;
    return state;
}

bool KeepBest() {
    const auto* settings = AchievementsAndLeaderboardsSystem::settings();
    // With no settings to ask, the best value is kept.
    return !settings || settings->preventLeaderboardUpdateWithSmallerValue;
}

}  // namespace

ConfirmedValueStore& Leaderboards::store() {
    static ConfirmedValueStore store({"Leaderboards", Achievements::kFolder, kFile, true});
    return store;
}

void Leaderboards::Init(std::shared_ptr<IAchievementsAndLeaderboardsProvider> provider) {
    State& s = S();
    if (s.started) return;
    s.started = true;
    s.provider = std::move(provider);
    if (s.provider) s.updatedToken = s.provider->LeaderboardUpdated.Subscribe(&ProviderLeaderboardUpdated);
    store().StartLoad();
    if (s.provider)
        store().ScheduleResend(Achievements::kResendDelaySeconds, [generation = s.generation] {
            if (generation == S().generation) SendUnconfirmedToProvider();
        });
    EventSystem::RegisterEventListener(kUpdateRequestEvent, Listener::Of(&OnLeaderboardUpdate));
}

void Leaderboards::Update(const std::string& name, double value) {
    ConfirmedValueStore::Entry entry;
    // Equal values stop here too: with 120 stored, 120 and 90 are ignored and 121 goes on. A name
    // not stored yet passes with whatever value it brings.
    if (store().Find(name, entry) && KeepBest() && !(value > entry.value)) return;
    // Stored before it is sent, so a confirmation that comes back at once finds the value it has
    // to match.
    store().Store(name, value);
    if (S().provider) S().provider->UpdateLeaderboard(name, value);
    EventSystem::CallEvent(kUpdatedEvent, EventArgs<std::string, double>(name, value));
}

double Leaderboards::GetProgress(const std::string& name) {
    ConfirmedValueStore::Entry entry;
    // An unknown name reads as 0, just like a stored 0.
    return store().Find(name, entry) ? entry.value : 0.0;
}

bool Leaderboards::GetConfirmationState(const std::string& name) {
    ConfirmedValueStore::Entry entry;
    return store().Find(name, entry) && entry.confirmed;
}

std::vector<std::string> Leaderboards::GetEventUpdatedList() {
    std::vector<std::string> names;
    // Takes in every stored name, confirmed or not.
    for (const auto& entry : store().Entries()) names.push_back(entry.name);
    return names;
}

void Leaderboards::ManualSendUnconfirmedToProvider() {
    SendUnconfirmedToProvider();
}

void Leaderboards::SendUnconfirmedToProvider() {
    if (!S().provider) return;
    for (const auto& entry : store().Entries())
        if (!entry.confirmed) S().provider->UpdateLeaderboard(entry.name, entry.value);
}

void Leaderboards::Open() {
    if (S().provider) S().provider->OpenLeaderboards();
}

void Leaderboards::OnLeaderboardUpdate(const Events::EventArgs<>* args) {
    if (const auto* a = Events::ArgsAs<EventArgs<std::string, double>>(args)) Update(a->value1, a->value2);
}

void Leaderboards::ProviderLeaderboardUpdated(const std::string& name, double value) {
    // The service keeps whole scores: 12 confirms a stored 12.9.
    if (store().Confirm(name, value, [](double stored) { return std::trunc(stored); }))
        EventSystem::CallEvent(kUpdateConfirmedEvent, EventArgs<std::string, double>(name, value));
}

bool Leaderboards::started() {
    return S().started;
}

void Leaderboards::ResetForTesting() {
    State& s = S();
    // Must come before the new State below, which drops both the provider and the token needed to
    // unsubscribe.
    if (s.provider) s.provider->LeaderboardUpdated.Unsubscribe(s.updatedToken);
    EventSystem::UnRegisterEventListener(kUpdateRequestEvent, Listener::Of(&OnLeaderboardUpdate));
    const int generation = s.generation + 1;
    s = State();
    s.generation = generation;
    store().ResetForTesting();
}
TOLVARAN_STATIC_RESET(&Leaderboards::ResetForTesting);

}  // namespace Keltra::AchievementsAndLeaderboards
