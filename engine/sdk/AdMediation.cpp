/*
 * Acts out rewarded-video ads from a script: requests are logged as text, then answered with
 * callbacks chosen by the load and show modes. LoadRewardedVideo and Show turn a request into
 * timed steps, which either run on a worker or wait in a queue until Deliver is called. All of it
 * shares one state behind one mutex, which is not recursive, so steps are scheduled with the lock
 * held but run without it. A load must succeed before a show can, and each show uses up the loaded
 * video.
 */
#include "engine/sdk/AdMediation.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <mutex>

#include "engine/core/StaticResets.h"
#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Clock.h"
#include "engine/tasks/Tasks.h"

namespace Engine::Sdk {

namespace {

using Run = std::function<void()>;

// The delay counts from the step before it, not from the start of the sequence.
struct Step {
    int afterMs;
    Run run;
};

// Here the time is absolute, so steps of separate requests can be sorted together; `order` settles
// ties by which was queued first.
struct Held {
    std::int64_t dueMs;
    std::uint64_t order;
    Run run;
};

struct State {
    std::mutex mutex;
    std::vector<std::string> calls;
    RewardedVideoCallbacks callbacks;
    std::function<void(std::shared_ptr<const ImpressionData>)> impressions;
    AdMediation::LoadMode loadMode;
    AdMediation::ShowMode showMode;
    bool available = false;
    // Set from a load request until its answer runs, to turn away overlapping loads.
    bool loading = false;
    bool hold = false;
    std::vector<Held> held;
    std::uint64_t nextOrder = 0;
    // Shared by the workers started since the last reset. A reset swaps in a new source, so
    // cancelling the old one leaves later work alone.
    std::shared_ptr<CancellationSource> cancel = std::make_shared<CancellationSource>();
};

State& S() {
    static State state;
    return state;
}

void Record(std::string call) {
    std::lock_guard lock(S().mutex);
    S().calls.push_back(std::move(call));
}

// A step that tells the game through one of the plain callbacks.
Run Tell(std::function<void()> RewardedVideoCallbacks::*callback) {
    // The callback is looked up when the step runs, not when it is scheduled, so one replaced in
    // between gets the call. It is copied under the lock and called after release, which lets it
    // call back into AdMediation without deadlock.
    return [callback] {
        std::function<void()> tell;
        {
            std::lock_guard lock(S().mutex);
            tell = S().callbacks.*callback;
        }
        // A callback the game never set is skipped, and the sequence goes on.
        if (tell) tell();
    };
}

// Works like Tell, with the code and text fixed when the step is made.
Run TellFailure(std::function<void(int, const std::string&)> RewardedVideoCallbacks::*callback, int code,
                std::string description) {
    return [callback, code, description] {
        std::function<void(int, const std::string&)> tell;
        {
            std::lock_guard lock(S().mutex);
            tell = S().callbacks.*callback;
        }
        if (tell) tell(code, description);
    };
}

Run Impression() {
    return [] {
        std::function<void(std::shared_ptr<const ImpressionData>)> tell;
        {
            std::lock_guard lock(S().mutex);
            tell = S().impressions;
        }
        // Each impression gets its own record, so a receiver may keep the pointer.
        auto data = std::make_shared<ImpressionData>();
        data->adNetwork = "StandInNetwork";
        data->adUnit = "rewarded_video";
        data->instanceName = "Rewarded Video";
        data->revenue = 0.01;
        data->lifetimeRevenue = 0.01;
        if (tell) tell(std::move(data));
    };
}

// Runs the steps in order, each `afterMs` after the one before: on a worker waiting on the engine clock, or
// held for Deliver. Called with the state's lock held.
void ScheduleLocked(std::vector<Step> steps) {
    State& s = S();
    // Hold is read once, at scheduling. Turning it off later does not release steps already
    // queued, and turning it on does not stop a running worker.
    if (s.hold) {
        // Delays add up along the sequence: at 5000 ms, steps of 0, 0 and 300 fall due at 5000,
        // 5000 and 5300.
        std::int64_t due = Clock::Instance().NowNanos() / 1'000'000;
        for (Step& step : steps) {
            due += step.afterMs;
            s.held.push_back({due, s.nextOrder++, std::move(step.run)});
        }
        // A new request may be due before steps already waiting, so the whole queue is sorted
        // again. Deliver takes from the front and goes by this order alone, without looking at the
        // clock.
        std::stable_sort(s.held.begin(), s.held.end(), [](const Held& a, const Held& b) {
            return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
        });
        return;
    }
    // Taken under the lock, which ties the worker to the source in force when the request was
    // made.
    CancellationToken token = s.cancel->Token();
    Tasks::Run([steps = std::move(steps), token] {
        for (const Step& step : steps) {
            // An interrupted wait drops the rest of the sequence, not just this step.
            if (step.afterMs > 0 && !Tasks::Delay(step.afterMs, token)) return;
            // Also needed for steps with no delay, which skip the wait and its check.
            if (token.IsCancellationRequested()) return;
            step.run();
        }
    });
}

void Show(const std::string& call) {
    // Held to the end, so checking and using up the video is one action: of two simultaneous shows
    // only one can get it.
    std::lock_guard lock(S().mutex);
    State& s = S();
    s.calls.push_back(call);
    using Kind = AdMediation::ShowMode::Kind;
    const AdMediation::ShowMode mode = s.showMode;
    // With nothing loaded the show fails whatever the show mode says.
    if (!s.available) {
        ScheduleLocked(
            {{0, TellFailure(&RewardedVideoCallbacks::onAdShowFailed, 509, "no video available")}});
        return;
    }
    // Used up when the show starts, even if the mode makes it fail, so the game can request the
    // next load from here on.
    s.available = false;
    if (mode.kind == Kind::Fail) {
        ScheduleLocked(
            {{0, TellFailure(&RewardedVideoCallbacks::onAdShowFailed, mode.code, mode.description)}});
        return;
    }
    std::vector<Step> steps = {{0, Tell(&RewardedVideoCallbacks::onAdOpened)},
                               {0, Tell(&RewardedVideoCallbacks::onAdStarted)}};
    // Reward and impression form a single step, so Deliver counts them as one and nothing can come
    // between them.
    const Run rewarded = [reward = Tell(&RewardedVideoCallbacks::onAdRewarded), impression = Impression()] {
        reward();
        impression();
    };
    const Run closed = Tell(&RewardedVideoCallbacks::onAdClosed);
    const Run ended = Tell(&RewardedVideoCallbacks::onAdEnded);
    // A skipped ad closes with neither an end nor a reward.
    if (mode.kind == Kind::Skip) {
        steps.push_back({AdMediation::kVideoMs, closed});
    } else if (mode.kind == Kind::Watch && !mode.closeFirst) {
        steps.push_back({AdMediation::kVideoMs, ended});
        steps.push_back({0, rewarded});
        steps.push_back({mode.gapMs, closed});
    } else {
        // Serves both the late mode and watch with close-first. With a gap of 200, the ad ends and
        // closes together and the reward follows 200 ms later.
        steps.push_back({AdMediation::kVideoMs, ended});
        steps.push_back({0, closed});
        steps.push_back({mode.gapMs, rewarded});
    }
    ScheduleLocked(std::move(steps));
}

const char* Flag(bool value) {
    return value ? "true" : "false";
}

// The whole text must be a number that fits an int: "12ms", "+5" and empty text are refused. "-5"
// passes, so callers that need a delay check the sign themselves.
bool Number(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

void AdMediation::SetConsent(bool consent) {
    Record(std::string("SetConsent(") + Flag(consent) + ")");
}

void AdMediation::SetMetaData(const std::string& key, const std::string& value) {
    Record("SetMetaData(" + key + ", " + value + ")");
}

void AdMediation::SetManualLoadRewardedVideo(bool manual) {
    Record(std::string("SetManualLoadRewardedVideo(") + Flag(manual) + ")");
}

void AdMediation::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
    // The key is the game's secret with the network: it never reaches a log.
    std::string call = "Init(<key>";
    for (const std::string& unit : adUnits) call += ", " + unit;
    Record(call + ")");
}

void AdMediation::SetRewardedVideoCallbacks(RewardedVideoCallbacks callbacks) {
    std::lock_guard lock(S().mutex);
    S().callbacks = std::move(callbacks);
}

void AdMediation::SetImpressionDataCallback(
    std::function<void(std::shared_ptr<const ImpressionData>)> callback) {
    std::lock_guard lock(S().mutex);
    S().impressions = std::move(callback);
}

void AdMediation::LoadRewardedVideo() {
    std::lock_guard lock(S().mutex);
    State& s = S();
    s.calls.push_back("LoadRewardedVideo()");
    // The call is still logged, but a load already under way or a video already waiting means no
    // new answer and no callback.
    if (s.loading || s.available) return;
    const LoadMode mode = s.loadMode;
    // In the never mode this stays set until ResetForTesting, so later loads are turned away even
    // after the mode changes.
    s.loading = true;
    // Never answered: the load stays outstanding.
    if (mode.kind == LoadMode::Kind::Never) return;
    Run answer;
    if (mode.kind == LoadMode::Kind::Ready) {
        answer = [tell = Tell(&RewardedVideoCallbacks::onAdReady)] {
            {
                // The flags change before the game is told, so an onAdReady handler can show the
                // video straight away. The inner scope ends first because `tell` takes the same
                // lock.
                std::lock_guard lock(S().mutex);
                S().loading = false;
                S().available = true;
            }
            tell();
        };
    } else {
        answer = [tell = TellFailure(&RewardedVideoCallbacks::onAdLoadFailed, mode.code, mode.description)] {
            {
                // Cleared before the callback, so a failure handler can start another load at
                // once.
                std::lock_guard lock(S().mutex);
                S().loading = false;
            }
            tell();
        };
    }
    ScheduleLocked({{mode.delayMs, std::move(answer)}});
}

bool AdMediation::IsRewardedVideoAvailable() {
    std::lock_guard lock(S().mutex);
    return S().available;
}

void AdMediation::ShowRewardedVideo() {
    Show("ShowRewardedVideo()");
}

void AdMediation::ShowRewardedVideo(const std::string& placementName) {
    Show("ShowRewardedVideo(" + placementName + ")");
}

void AdMediation::OnApplicationPause(bool paused) {
    Record(std::string("OnApplicationPause(") + Flag(paused) + ")");
}

void AdMediation::SetLoadMode(LoadMode mode) {
    std::lock_guard lock(S().mutex);
    S().loadMode = std::move(mode);
}

void AdMediation::SetShowMode(ShowMode mode) {
    std::lock_guard lock(S().mutex);
    S().showMode = std::move(mode);
}

bool AdMediation::ParseLoadMode(const std::vector<std::string>& words, LoadMode& mode, std::string& error) {
    // Parsed into a local copy, so the caller's mode is untouched when a word is wrong. For
    // example "fail", "7", "busy", "250" gives code 7, text "busy" and a delay of 250 ms.
    LoadMode parsed;
    const size_t n = words.size();
    if (n >= 1 && n <= 2 && words[0] == "ready") {
        parsed.kind = LoadMode::Kind::Ready;
        if (n == 2 && (!Number(words[1], parsed.delayMs) || parsed.delayMs < 0)) {
            error = "not a delay in ms: '" + words[1] + "'";
            return false;
        }
    } else if (n >= 3 && n <= 4 && words[0] == "fail") {
        parsed.kind = LoadMode::Kind::Fail;
        if (!Number(words[1], parsed.code)) {
            error = "not an error code: '" + words[1] + "'";
            return false;
        }
        parsed.description = words[2];
        if (n == 4 && (!Number(words[3], parsed.delayMs) || parsed.delayMs < 0)) {
            error = "not a delay in ms: '" + words[3] + "'";
            return false;
        }
    } else if (n == 1 && words[0] == "never") {
        parsed.kind = LoadMode::Kind::Never;
    } else {
        error = "expected ready [MS] | fail CODE TEXT [MS] | never";
        return false;
    }
    mode = parsed;
    return true;
}

bool AdMediation::ParseShowMode(const std::vector<std::string>& words, ShowMode& mode, std::string& error) {
    ShowMode parsed;
    const size_t n = words.size();
    auto gap = [&](const std::string& text) {
        if (Number(text, parsed.gapMs) && parsed.gapMs >= 0) return true;
        error = "not a gap in ms: '" + text + "'";
        return false;
    };
    if (n >= 1 && words[0] == "watch" && n <= 3) {
        parsed.kind = ShowMode::Kind::Watch;
        // Walks the optional words in order. "watch close-first 300" moves from 1 to 2 to 3 and
        // matches the word count; "watch 300 400" stops at 2 of 3 and gets the usage error.
        size_t next = 1;
        if (next < n && words[next] == "close-first") {
            parsed.closeFirst = true;
            ++next;
        }
        if (next < n && !gap(words[next++])) return false;
        if (next != n) {
            error = "expected watch [close-first] [GAP_MS]";
            return false;
        }
    } else if (n == 2 && words[0] == "late") {
        parsed.kind = ShowMode::Kind::Late;
        // The gap is required here, unlike in watch.
        if (!gap(words[1])) return false;
    } else if (n == 1 && words[0] == "skip") {
        parsed.kind = ShowMode::Kind::Skip;
    } else if (n == 3 && words[0] == "fail") {
        parsed.kind = ShowMode::Kind::Fail;
        if (!Number(words[1], parsed.code)) {
            error = "not an error code: '" + words[1] + "'";
            return false;
        }
        parsed.description = words[2];
    } else {
        error = "expected watch [close-first] [GAP_MS] | late GAP_MS | skip | fail CODE TEXT";
        return false;
    }
    mode = parsed;
    return true;
}

// Takes away a loaded video only. A load still under way is not stopped and can make one available
// afterwards.
void AdMediation::Expire() {
    std::lock_guard lock(S().mutex);
    S().available = false;
}

void AdMediation::SetHoldCallbacks(bool hold) {
    std::lock_guard lock(S().mutex);
    S().hold = hold;
}

int AdMediation::heldCount() {
    std::lock_guard lock(S().mutex);
    return static_cast<int>(S().held.size());
}

// A negative count runs until the queue is empty, including steps that the callbacks themselves
// add while holding is on. The result is the number actually run, which may be less than asked.
int AdMediation::Deliver(int count) {
    int delivered = 0;
    while (count < 0 || delivered < count) {
        Run run;
        {
            std::lock_guard lock(S().mutex);
            if (S().held.empty()) break;
            // The step leaves the queue before it runs, and runs unlocked, so a callback may load,
            // show or even call Deliver again.
            run = std::move(S().held.front().run);
            S().held.erase(S().held.begin());
        }
        run();
        ++delivered;
    }
    return delivered;
}

// Returns a copy, which later calls do not change.
std::vector<std::string> AdMediation::Calls() {
    std::lock_guard lock(S().mutex);
    return S().calls;
}

void AdMediation::ResetForTesting() {
    std::shared_ptr<CancellationSource> old;
    {
        std::lock_guard lock(S().mutex);
        State& s = S();
        old = s.cancel;
        s.cancel = std::make_shared<CancellationSource>();
        s.calls.clear();
        s.callbacks = {};
        s.impressions = nullptr;
        s.loadMode = {};
        s.showMode = {};
        s.available = false;
        s.loading = false;
        s.hold = false;
        s.held.clear();
    }
    // Cancelled after the lock is released, so anything this wakes can take the lock; the new
    // source is already in place by then.
    old->Cancel();
}
TOLVARAN_STATIC_RESET(&AdMediation::ResetForTesting);

}  // namespace Engine::Sdk
