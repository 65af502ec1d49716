/*
 * Records achievement progress locally first and then settles it with the provider. Unlock and
 * UpdateProgress, called directly or through bus requests, write to the store, tell the provider
 * and raise an event, in that order. The provider's signals come back through the two Provider
 * methods, which confirm the stored value and raise a confirmed event. Init has to run before a
 * provider can be reached, and it schedules one resend of whatever is still unconfirmed. The
 * shared State holds the provider, its subscription tokens and the generation counter.
 */
#include "services/achievements/Achievements.h"

#include <utility>

#include "engine/core/StaticResets.h"
#include "framework/events/EventSystem.h"
#include "framework/events/Listener.h"
#include "services/achievements/AchievementsAndLeaderboardsSystem.h"
#include "services/achievements/ConfirmedValueStore.h"

namespace Keltra::AchievementsAndLeaderboards {

using Events::EventArgs;
using Events::EventSystem;
using Events::Listener;

namespace {

constexpr double kUnlocked = 100.0;

struct State {
    std::shared_ptr<IAchievementsAndLeaderboardsProvider> provider;
    bool started = false;
    int updatedToken = 0;
    int unlockedToken = 0;
    // Tells a resend scheduled before a reset apart from one of this start.
    int generation = 0;
};

State& S() {
    static State state;
    return state;
}

// Without a settings record, updates stop after an unlock.
bool StopAfterUnlock() {
    const auto* settings = AchievementsAndLeaderboardsSystem::settings();
    return !settings || settings->stopAchievementUpdatesAfterUnlock;
}

}  // namespace

ConfirmedValueStore& Achievements::store() {
    static ConfirmedValueStore store({"Achievements", kFolder, kFile, false});
    return store;
}

void Achievements::Init(std::shared_ptr<IAchievementsAndLeaderboardsProvider> provider) {
    State& s = S();
    // A second call is ignored, even if it brings a provider where the first had none.
    if (s.started) return;
    s.started = true;
    s.provider = std::move(provider);
    if (s.provider) {
        s.updatedToken = s.provider->AchievementUpdated.Subscribe(&ProviderAchievementUpdated);
        s.unlockedToken = s.provider->AchievementUnlocked.Subscribe(&ProviderAchievementUnlocked);
    }
    store().StartLoad();
    if (s.provider)
        store().ScheduleResend(kResendDelaySeconds, [generation = s.generation] {
            if (generation == S().generation) SendUnconfirmedToProvider();
        });
    EventSystem::RegisterEventListener(kUnlockRequestEvent, Listener::Of(&OnAchievementUnlock));
    EventSystem::RegisterEventListener(kUpdateRequestEvent, Listener::Of(&OnAchievementUpdate));
}

void Achievements::Unlock(const std::string& name) {
    if (StopAfterUnlock() && IsUnlocked(name)) return;
    // Stored before the provider is told, so an answer given inside the call already finds the
    // entry.
    store().Store(name, kUnlocked);
    if (S().provider) S().provider->UnlockAchievement(name);
    EventSystem::CallEvent(kUnlockedEvent, EventArgs<std::string>(name));
}

// A progress of 100 or more counts as unlocked from then on, yet it is announced as an update and
// not as an unlock.
void Achievements::UpdateProgress(const std::string& name, double progress) {
    if (StopAfterUnlock() && IsUnlocked(name)) return;
    store().Store(name, progress);
    if (S().provider) S().provider->UpdateAchievementProgress(name, progress);
    EventSystem::CallEvent(kUpdatedEvent, EventArgs<std::string, double>(name, progress));
}

bool Achievements::IsUnlocked(const std::string& name) {
    ConfirmedValueStore::Entry entry;
    return store().Find(name, entry) && entry.value >= kUnlocked;
}

// An unknown name reads as 0, the same as a stored 0.
double Achievements::GetProgress(const std::string& name) {
    ConfirmedValueStore::Entry entry;
    return store().Find(name, entry) ? entry.value : 0.0;
}

bool Achievements::GetConfirmationState(const std::string& name) {
    ConfirmedValueStore::Entry entry;
    return store().Find(name, entry) && entry.confirmed;
}

std::vector<std::string> Achievements::GetUpdatedList() {
    std::vector<std::string> names;
    // Confirmed and unconfirmed entries are both listed.
    for (const auto& entry : store().Entries()) names.push_back(entry.name);
    return names;
}

void Achievements::ManualSendUnconfirmedToProvider() {
    SendUnconfirmedToProvider();
}

void Achievements::SendUnconfirmedToProvider() {
    const auto& provider = S().provider;
    if (!provider) return;
    for (const auto& entry : store().Entries()) {
        if (entry.confirmed) continue;
        // A stored 100 is sent as an unlock, even if it came in through UpdateProgress; a stored
        // 40 is sent as progress.
        if (entry.value >= kUnlocked)
            provider->UnlockAchievement(entry.name);
        else
            provider->UpdateAchievementProgress(entry.name, entry.value);
    }
}

void Achievements::Open() {
    if (S().provider) S().provider->OpenAchievements();
}

void Achievements::OnAchievementUnlock(const Events::EventArgs<>* args) {
    // A payload of another type is ignored.
    if (const auto* a = Events::ArgsAs<EventArgs<std::string>>(args)) Unlock(a->value);
}

void Achievements::OnAchievementUpdate(const Events::EventArgs<>* args) {
    if (const auto* a = Events::ArgsAs<EventArgs<std::string, double>>(args))
        UpdateProgress(a->value1, a->value2);
}

void Achievements::ProviderAchievementUpdated(const std::string& name, double progress) {
    // The event is raised only when the store accepts the answer, so a rejected one passes
    // silently.
    if (store().Confirm(name, progress, [](double stored) { return stored; }))
        EventSystem::CallEvent(kUpdatedConfirmedEvent, EventArgs<std::string, double>(name, progress));
}

void Achievements::ProviderAchievementUnlocked(const std::string& name) {
    if (store().Confirm(name, kUnlocked, [](double stored) { return stored; }))
        EventSystem::CallEvent(kUnlockConfirmedEvent, EventArgs<std::string>(name));
}

bool Achievements::started() {
    return S().started;
}

void Achievements::ResetForTesting() {
    State& s = S();
    // The tokens live in the state, so unsubscribing must come before the state is replaced.
    if (s.provider) {
        s.provider->AchievementUpdated.Unsubscribe(s.updatedToken);
        s.provider->AchievementUnlocked.Unsubscribe(s.unlockedToken);
    }
    EventSystem::UnRegisterEventListener(kUnlockRequestEvent, Listener::Of(&OnAchievementUnlock));
    EventSystem::UnRegisterEventListener(kUpdateRequestEvent, Listener::Of(&OnAchievementUpdate));
    // Carried over because a fresh State starts at 0, and a resend scheduled under generation 0
    // would then match again.
    const int generation = s.generation + 1;
    s = State();
    s.generation = generation;
    store().ResetForTesting();
}
TOLVARAN_STATIC_RESET(&Achievements::ResetForTesting);

}  // namespace Keltra::AchievementsAndLeaderboards
