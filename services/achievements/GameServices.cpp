/*
 * Reports achievements and scores to the game service, one at a time, and tells listeners how each
 * ended. The update methods look up the service's id and pass a Report to Send, which starts it
 * or, while another is waiting, puts it in the queue. The answer or the timeout leads to Finish,
 * which frees the slot through OnCallback, so the next report goes out, and then raises the
 * matching event. The slot and queue are static state without a lock, so all of this belongs on
 * the main thread. Init must run before any report, since it fills the id maps.
 */
#include "services/achievements/GameServices.h"

#include <cmath>
#include <deque>
#include <limits>
#include <utility>

#include "engine/core/StaticResets.h"
#include "engine/sdk/GameServiceClient.h"
#include "engine/storage/Preferences.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "services/achievements/AchievementsAndLeaderboardsSystem.h"
#include "services/achievements/GpgSettings.h"

namespace Keltra::GameServicesLogic {

using Engine::Sdk::GameServiceClient;
using Events::EventArgs;
using Events::EventSystem;
using MainThreads::MainThreadQueue;

namespace {

const Logs::Log log("GameServices");

struct State {
    std::shared_ptr<GameServices> instance;
    bool awaitingCallback = false;
    std::deque<std::function<void()>> queue;
    // The report waiting for its answer: its number tells a timed-out one's late answer apart.
    uint64_t inFlightNumber = 0;
    std::string inFlightName;
};

// Built on first use, so code that runs during static initialisation can reach it whatever the
// order of the files.
State& S() {
    static State state;
    return state;
}

void BuildIds(const std::vector<NameToPlatformId>& list, std::map<std::string, std::string>& ids,
              const char* what) {
    // Clearing first lets a repeated Init rebuild the map instead of reporting every name as a
    // duplicate.
    ids.clear();
    for (const NameToPlatformId& entry : list) {
        if (!ids.emplace(entry.name, entry.GetId()).second)
            log.Warning(std::string("'") + entry.name + "' is listed twice among the " + what +
                            ": keeping its first id '" + ids[entry.name] + "'",
                        "Init");
    }
}

void SignedIn() {
    if (!Engine::Preferences::HasKey(GameServices::kFirstLoginKey))
        EventSystem::CallEvent(GameServices::kFirstLoginSuccessEvent);
    Engine::Preferences::SetInt(GameServices::kLoginSuccessfulKey, 1);
}

}  // namespace

void GameServices::InitializeAndRegisterProvider() {
    S().instance = std::make_shared<GameServices>();
    AchievementsAndLeaderboards::AchievementsAndLeaderboardsSystem::RegisterProvider(kName, S().instance);
}

std::shared_ptr<GameServices> GameServices::instance() {
    return S().instance;
}

bool GameServices::Init() {
    if (const auto* ids = GpgAchievementsAndLeaderboardsSettings::instance) {
        BuildIds(ids->achievements, achievementIds_, "achievements");
        BuildIds(ids->leaderboards, leaderboardIds_, "leaderboards");
    } else {
        log.Warning("no GpgAchievementsAndLeaderboardsSettings record: nothing will be reported", "Init");
    }
#ifndef TOLVARAN_RELEASE
    GameServiceClient::SetDebugLog(true);
#endif
    GameServiceClient::Activate();
    // The client answers on its own threads; the game handles every answer on the main thread.
    GameServiceClient::SetDispatcher(
        [](std::function<void()> answer) { MainThreadQueue::Enqueue(std::move(answer)); });
    const auto* settings = GpgSettings::instance;
    // A missing settings record counts as automatic login. The dispatcher is already set by now,
    // so the sign-in answer also arrives on the main thread.
    if (!settings || settings->autoLogin) {
        GameServiceClient::Authenticate([](bool success) {
            // A failed automatic sign-in stays silent, while OpenScreen raises the status event
            // for both outcomes.
            if (!success) return;
            SignedIn();
            EventSystem::CallEvent(kLoginStatusChangedEvent, EventArgs<bool>(true));
        });
    }
    return true;
}

bool GameServices::IsAuthenticated() const {
    return GameServiceClient::IsAuthenticated();
}

bool GameServices::Login() {
    return Login([](bool) {});
}

bool GameServices::Login(std::function<void(bool)> callback) {
    if (IsAuthenticated()) return false;
    // True means only that an attempt has started; its outcome goes to the callback.
    GameServiceClient::Authenticate(std::move(callback));
    return true;
}

void GameServices::UpdateAchievementProgress(const std::string& name, double progress) {
    auto it = achievementIds_.find(name);
    // A name without an id is dropped here with no event, so listeners hear neither success nor
    // failure.
    if (it == achievementIds_.end()) return;
    Send({name, it->second, false, progress, 0});
}

void GameServices::UnlockAchievement(const std::string& name) {
    // Finish treats progress of 100 or more as an unlock, which selects the unlock events instead
    // of the update ones.
    UpdateAchievementProgress(name, 100.0);
}

void GameServices::UpdateLeaderboard(const std::string& name, double value) {
    auto it = leaderboardIds_.find(name);
    if (it == leaderboardIds_.end()) return;
    Send({name, it->second, true, 0, ToScore(value)});
}

int64_t GameServices::ToScore(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the range; the cast of anything at or beyond it is undefined.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    // The lower test is strict because -2^63 itself fits in int64, while 2^63 does not. In between
    // the cast truncates: 12.9 gives 12 and -12.9 gives -12.
    if (value < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

void GameServices::Send(Report report) {
    State& s = S();
    if (s.awaitingCallback) {
        // The closure calls Send again, so sign-in is checked when the report's turn comes, not
        // when it was queued. It holds its own copy of the report, with the id already looked up.
        s.queue.push_back([self = S().instance, report] {
            if (self) self->Send(report);
        });
        return;
    }
    // Signed out: the store keeps the value unconfirmed for the next start.
    if (!IsAuthenticated()) return;
    // The slot is taken before the client is called, so even an immediate answer finds its number
    // in flight.
    s.awaitingCallback = true;
    const uint64_t number = ++s.inFlightNumber;
    s.inFlightName = report.name;
    auto answer = [self = S().instance, number, report](bool success) {
        if (self) self->Finish(number, report, success);
    };
    if (report.score)
        GameServiceClient::ReportScore(report.points, report.id, answer);
    else
        GameServiceClient::ReportProgress(report.id, report.progress, answer);
    // The timer is not cancelled when an answer arrives; the number makes it harmless. If report 7
    // is answered and 8 is waiting when 7's timer fires, 8 differs from 7 and nothing happens.
    MainThreadQueue::Schedule(kReportTimeoutSeconds, [self = S().instance, number, report] {
        if (!self || !S().awaitingCallback || S().inFlightNumber != number) return;
        log.Warning("no answer for '" + report.name + "' after 30 s: counted as failed", "Report");
        self->Finish(number, report, false);
    });
}

void GameServices::Finish(uint64_t number, const Report& report, bool success) {
    State& s = S();
    // Both tests are needed: after a timeout the slot may be empty, or may already hold a later
    // report with another number.
    if (!s.awaitingCallback || s.inFlightNumber != number) {
        log.Info("late answer for '" + report.name + "' ignored", "Report");
        return;
    }
    // The slot is freed before the events are raised, so the next queued report goes out first,
    // and a listener that sends a new one joins behind it.
    OnCallback();
    if (report.score) {
        // Listeners get the score as sent, 12 for an original 12.9, so a comparison with the
        // stored value must allow for the truncation.
        const double score = static_cast<double>(report.points);
        if (success)
            LeaderboardUpdated.Raise(report.name, score);
        else
            LeaderboardUpdateFailed.Raise(report.name, score);
        return;
    }
    const bool unlock = report.progress >= 100.0;
    if (success && unlock)
        AchievementUnlocked.Raise(report.name);
    else if (success)
        AchievementUpdated.Raise(report.name, report.progress);
    else if (unlock)
        AchievementUnlockFailed.Raise(report.name);
    else
        AchievementUpdateFailed.Raise(report.name, report.progress);
}

void GameServices::OnCallback() {
    State& s = S();
    s.awaitingCallback = false;
    s.inFlightName.clear();
    // A deferred report dropped while signed out must not hold back the ones behind it.
    while (!s.awaitingCallback && !s.queue.empty()) {
        // Taken off the queue before it runs. A report that is really sent sets awaitingCallback
        // again and ends the loop; a dropped one lets it go on.
        auto next = std::move(s.queue.front());
        s.queue.pop_front();
        next();
    }
}

std::string GameServices::inFlight() {
    return S().awaitingCallback ? S().inFlightName : std::string();
}

int GameServices::queued() {
    return static_cast<int>(S().queue.size());
}

void GameServices::OpenAchievements() {
    OpenScreen(true);
}

void GameServices::OpenLeaderboards() {
    OpenScreen(false);
}

void GameServices::OpenScreen(bool achievements) {
    // Captures only the flag, by value, so the delayed copy does not depend on this object.
    auto show = [achievements] {
        if (achievements)
            GameServiceClient::ShowAchievementsUI();
        else
            GameServiceClient::ShowLeaderboardUI();
    };
    if (IsAuthenticated()) {
        show();
        return;
    }
    // When signed out, opening a screen first tries to sign in. Success raises the status event at
    // once and shows the screen half a second later; failure raises the event with false and shows
    // nothing.
    GameServiceClient::Authenticate([show](bool success) {
        if (success) {
            SignedIn();
            MainThreadQueue::Schedule(kScreenAfterSignInSeconds, show);
        }
        EventSystem::CallEvent(kLoginStatusChangedEvent, EventArgs<bool>(success));
    });
}

void GameServices::ShowAchievementsUI() {
    GameServiceClient::ShowAchievementsUI();
}

void GameServices::ShowLeaderboardUI() {
    GameServiceClient::ShowLeaderboardUI();
}

void GameServices::ResetForTesting() {
    // Replacing the whole state drops the provider, the queued reports and the in-flight record
    // together.
    S() = State();
}
TOLVARAN_STATIC_RESET(&GameServices::ResetForTesting);

}  // namespace Keltra::GameServicesLogic
