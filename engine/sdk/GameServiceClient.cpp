/*
 * Answers sign-ins and reports from scripted modes instead of a service. Authenticate and
 * SendReport copy the current mode under the lock and pass the answer to ScheduleLocked, which
 * puts it in the held list or starts a task that waits out the delay. On both paths the answer is
 * wrapped by Dispatched, so it runs through the dispatcher when one is set. All state sits behind
 * one non-recursive mutex, so dispatcher and callbacks run with it released. Holding must be
 * switched on before the request whose answer Deliver is to run.
 */
#include "engine/sdk/GameServiceClient.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/core/StaticResets.h"
#include "engine/core/Time.h"
#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Clock.h"
#include "engine/tasks/Tasks.h"

namespace Engine::Sdk {

namespace {

using Run = std::function<void()>;
using Mode = GameServiceClient::Mode;

// An answer waiting for Deliver; dueMs is in engine clock milliseconds, and order separates
// answers due in the same millisecond.
struct Held {
    std::int64_t dueMs;
    std::uint64_t order;
    Run run;
};

struct State {
    std::mutex mutex;
    bool activated = false;
    bool debugLog = false;
    bool signedIn = false;
    Mode signInMode{Mode::Kind::Ok, GameServiceClient::kSignInMs};
    Mode reportMode{Mode::Kind::Ok, GameServiceClient::kReportMs};
    GameServiceClient::Dispatcher dispatcher;
    // Grows by appending until a reset clears it, so an index identifies a report while its answer
    // is under way.
    std::vector<GameServiceClient::Report> reports;
    std::vector<std::string> screens;
    bool hold = false;
    std::vector<Held> held;
    std::uint64_t nextOrder = 0;
    // Shared by the tasks started since the last reset; a reset swaps in a new source, so
    // cancelling the old one leaves later tasks alone.
    std::shared_ptr<CancellationSource> cancel = std::make_shared<CancellationSource>();
};

State& S() {
    static State state;
    return state;
}

// The answer reaches the game through its dispatcher, or on the delivering thread without one.
Run Dispatched(Run answer) {
    return [answer = std::move(answer)] {
        GameServiceClient::Dispatcher dispatch;
        {
            // The dispatcher is read when the answer runs, not when it is scheduled, so one set in
            // between still applies. It is copied out because it may run the answer at once, and
            // the answer locks this same mutex.
            std::lock_guard lock(S().mutex);
            dispatch = S().dispatcher;
        }
        if (dispatch)
            dispatch(answer);
        else
            answer();
    };
}

// Called with the state's lock held.
void ScheduleLocked(int afterMs, Run run) {
    State& s = S();
    run = Dispatched(std::move(run));
    // The hold flag counts at scheduling time: switching it off later leaves answers already in
    // the list waiting for Deliver.
    if (s.hold) {
        // With the clock at 1000 ms, a sign-in due after 200 ms gets 1200; a report sent at 1100
        // with a 50 ms delay gets 1150 and is sorted ahead of it.
        const std::int64_t due = Clock::Instance().NowNanos() / 1'000'000 + afterMs;
        s.held.push_back({due, s.nextOrder++, std::move(run)});
        std::stable_sort(s.held.begin(), s.held.end(), [](const Held& a, const Held& b) {
            return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
        });
        return;
    }
    CancellationToken token = s.cancel->Token();
    Tasks::Run([afterMs, run = std::move(run), token] {
        if (afterMs > 0 && !Tasks::Delay(afterMs, token)) return;
        // Checked again because a zero delay skips the wait above, and a reset can also come just
        // after the wait ends.
        if (!token.IsCancellationRequested()) run();
    });
}

void SendReport(std::string id, std::string value, GameServiceClient::ResultCallback callback) {
    std::lock_guard lock(S().mutex);
    State& s = S();
    // The answer keeps an index rather than a reference, because later reports can make the vector
    // move its elements.
    const size_t index = s.reports.size();
    s.reports.push_back({std::move(id), std::move(value), Time::frameCount(), -1, {}});
    // A report needs a session; the real client fails it at once.
    const Mode mode = s.signedIn ? s.reportMode : Mode{Mode::Kind::Fail, 0};
    // The report stays listed with answeredFrame -1 and Result::None, and its callback is not
    // called. A report without a session does not get here, since its mode is Fail whatever
    // reportMode says.
    if (mode.kind == Mode::Kind::Never) return;
    const bool ok = mode.kind == Mode::Kind::Ok;
    ScheduleLocked(mode.delayMs, [index, ok, callback = std::move(callback)] {
        {
            std::lock_guard lock(S().mutex);
            // A reset may have emptied the list while this answer was on its way.
            if (index < S().reports.size()) {
                GameServiceClient::Report& report = S().reports[index];
                report.answeredFrame = Time::frameCount();
                report.result =
                    ok ? GameServiceClient::Report::Result::Ok : GameServiceClient::Report::Result::Fail;
            }
        }
        // Runs after the lock is released and the result is stored, so the callback can send
        // another report and finds this one answered in Reports().
        if (callback) callback(ok);
    });
}

// Accepts the text only if the whole of it is a number that fits an int: "200" passes, while
// "200ms", "+5" and an empty string fail. A failed parse may still have written out: "200ms"
// leaves 200 there.
bool Number(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

void GameServiceClient::Activate() {
    std::lock_guard lock(S().mutex);
    S().activated = true;
}

void GameServiceClient::SetDebugLog(bool enabled) {
    std::lock_guard lock(S().mutex);
    S().debugLog = enabled;
}

bool GameServiceClient::IsAuthenticated() {
    std::lock_guard lock(S().mutex);
    return S().signedIn;
}

void GameServiceClient::Authenticate(ResultCallback callback) {
    std::lock_guard lock(S().mutex);
    State& s = S();
    // Copied now, so a later SetSignInMode does not change a sign-in already under way.
    const Mode mode = s.signInMode;
    if (mode.kind == Mode::Kind::Never) return;
    const bool ok = mode.kind == Mode::Kind::Ok;
    ScheduleLocked(mode.delayMs, [ok, callback = std::move(callback)] {
        {
            std::lock_guard lock(S().mutex);
            // A failed sign-in leaves an existing session as it was.
            if (ok) S().signedIn = true;
        }
        if (callback) callback(ok);
    });
}

void GameServiceClient::ReportProgress(const std::string& id, double percent, ResultCallback callback) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 100.0 is recorded as "100" and
    // 33.333333 as "33.3333".
    std::snprintf(text, sizeof text, "%g", percent);
    SendReport(id, text, std::move(callback));
}

void GameServiceClient::ReportScore(int64_t score, const std::string& id, ResultCallback callback) {
    SendReport(id, std::to_string(score), std::move(callback));
}

void GameServiceClient::ShowAchievementsUI() {
    std::lock_guard lock(S().mutex);
    S().screens.emplace_back("achievements");
}

void GameServiceClient::ShowLeaderboardUI() {
    std::lock_guard lock(S().mutex);
    S().screens.emplace_back("leaderboards");
}

void GameServiceClient::SetDispatcher(Dispatcher dispatcher) {
    std::lock_guard lock(S().mutex);
    S().dispatcher = std::move(dispatcher);
}

void GameServiceClient::SetSignInMode(Mode mode) {
    std::lock_guard lock(S().mutex);
    S().signInMode = mode;
}

void GameServiceClient::SetReportMode(Mode mode) {
    std::lock_guard lock(S().mutex);
    S().reportMode = mode;
}

void GameServiceClient::SignOut() {
    std::lock_guard lock(S().mutex);
    // Answers under way are not withdrawn: a sign-in started earlier can still open the session
    // again, and reports already sent keep the outcome picked for them.
    S().signedIn = false;
}

bool GameServiceClient::ParseMode(const std::vector<std::string>& words, int defaultMs, Mode& mode,
                                  std::string& error) {
    // Parsing fills a local copy, so mode is untouched on failure. With a default of 200, "ok"
    // gives Ok after 200 ms and "fail 30" gives Fail after 30 ms.
    Mode parsed{Mode::Kind::Ok, defaultMs};
    if (words.empty() || words.size() > 2) {
        error = "expected ok|fail|never [MS]";
        return false;
    }
    if (words[0] == "ok")
        parsed.kind = Mode::Kind::Ok;
    else if (words[0] == "fail")
        parsed.kind = Mode::Kind::Fail;
    else if (words[0] == "never")
        parsed.kind = Mode::Kind::Never;
    else {
        error = "expected ok|fail|never [MS], not '" + words[0] + "'";
        return false;
    }
    if (words.size() == 2 && (!Number(words[1], parsed.delayMs) || parsed.delayMs < 0)) {
        error = "not a delay in ms: '" + words[1] + "'";
        return false;
    }
    mode = parsed;
    return true;
}

void GameServiceClient::SetHoldCallbacks(bool hold) {
    std::lock_guard lock(S().mutex);
    S().hold = hold;
}

int GameServiceClient::heldCount() {
    std::lock_guard lock(S().mutex);
    return static_cast<int>(S().held.size());
}

int GameServiceClient::Deliver(int count) {
    int delivered = 0;
    // Due times set the order but are not compared with the clock. One answer is taken per pass
    // and run unlocked, so an answer that schedules another held one can have it delivered in this
    // same call if count allows. A count of 0 runs nothing.
    while (count < 0 || delivered < count) {
        Run run;
        {
            std::lock_guard lock(S().mutex);
            if (S().held.empty()) break;
            run = std::move(S().held.front().run);
            S().held.erase(S().held.begin());
        }
        run();
        ++delivered;
    }
    return delivered;
}

std::vector<GameServiceClient::Report> GameServiceClient::Reports() {
    std::lock_guard lock(S().mutex);
    return S().reports;
}

std::vector<std::string> GameServiceClient::Screens() {
    std::lock_guard lock(S().mutex);
    return S().screens;
}

bool GameServiceClient::activated() {
    std::lock_guard lock(S().mutex);
    return S().activated;
}

bool GameServiceClient::debugLog() {
    std::lock_guard lock(S().mutex);
    return S().debugLog;
}

void GameServiceClient::ResetForTesting() {
    std::shared_ptr<CancellationSource> old;
    {
        std::lock_guard lock(S().mutex);
        State& s = S();
        // Tasks already started carry the old source's token, so it is kept to be cancelled once
        // the new source is in place. Cancelling outside the lock keeps anything it sets off from
        // running while this thread holds the mutex.
        old = s.cancel;
        s.cancel = std::make_shared<CancellationSource>();
        s.activated = s.debugLog = s.signedIn = s.hold = false;
        s.signInMode = {Mode::Kind::Ok, kSignInMs};
        s.reportMode = {Mode::Kind::Ok, kReportMs};
        s.dispatcher = nullptr;
        s.reports.clear();
        s.screens.clear();
        s.held.clear();
    }
    old->Cancel();
}
TOLVARAN_STATIC_RESET(&GameServiceClient::ResetForTesting);

}  // namespace Engine::Sdk
