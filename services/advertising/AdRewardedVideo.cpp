/*
 * Runs a rewarded video from request to result. ShowVideo shows at once when the network has a
 * video; otherwise LoadShow loads one, waits for it and calls ShowVideo again, or gives up with a
 * false result. After the show, the first of the network's reward and close callbacks starts a
 * short wait, and WaitOver then queues the result, followed by the closed event. All of this
 * shares one State, which the callbacks change only from queued actions. Init has to run before
 * the first load, because it binds those callbacks.
 */
#include "services/advertising/AdRewardedVideo.h"

#include <charconv>
#include <chrono>

#include "engine/core/StaticResets.h"
#include "engine/core/Time.h"
#include "engine/sdk/AdMediation.h"
#include "engine/storage/Preferences.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/sessions/SessionManager.h"
#include "services/advertising/AdvertisingEvent.h"

namespace Keltra::AdvertisingSystems::IronSourceProvider {

namespace {

using Engine::Sdk::AdMediation;
using Events::EventArgs;
using Events::EventSystem;
using MainThreads::MainThreadQueue;

const Logs::Log log("AdRewardedVideo");

struct State {
    bool used = false;
    const IronSourceRuntimeSettings* settings = nullptr;
    bool isLoading = false;
    bool isLoaded = false;
    bool isShown = false;
    bool waitStarted = false;
    bool rewardCalled = false;
    bool rewarded = false;
    int64_t lastCloseTime = 0;
    // The load-then-show routine is running, and whether the show it ends with is under way.
    bool loadShowRunning = false;
    bool showFromLoadShow = false;
};

State& S() {
    static State state;
    // The first use counts as a close, so until Init reads the stored time the cool-down runs from
    // this moment. Now does not call S, so asking it here cannot recurse.
    if (!state.used) {
        state.used = true;
        state.lastCloseTime = AdRewardedVideo::Now();
    }
    return state;
}

int TimeBetween() {
    // With null settings, as before Init, the gap is 1 second; LoadTimeout falls back to 3 and
    // AutoLoad to true in the same case.
    return S().settings ? S().settings->rewardedVideoTimeBetween : 1;
}

int LoadTimeout() {
    return S().settings ? S().settings->rewardedVideoLoadTimeout : 3;
}

bool AutoLoad() {
    return !S().settings || S().settings->autoLoadRewardedVideo;
}

void Raise(const char* name) {
    EventSystem::CallEvent(name);
}

void RaiseResult(bool value) {
    EventSystem::CallEvent(AdvertisingEvent::RewardedVideoRewarded, EventArgs<bool>(value));
}

}  // namespace

int64_t AdRewardedVideo::Now() {
    const auto since = Sessions::SessionManager::Now().time_since_epoch();
    return std::chrono::floor<std::chrono::seconds>(since).count();
}

void AdRewardedVideo::Init(const IronSourceRuntimeSettings* settings) {
    // Only the pointer is kept, so the settings object must outlive every later call here. Its
    // values are read anew at each use.
    S().settings = settings;
    Engine::Sdk::RewardedVideoCallbacks callbacks;
    callbacks.onAdReady = &RewardedVideoLoaded;
    callbacks.onAdLoadFailed = &RewardedVideoLoadFailed;
    callbacks.onAdOpened = &RewardedVideoOpened;
    callbacks.onAdStarted = &RewardedVideoStarted;
    callbacks.onAdEnded = &RewardedVideoEnded;
    callbacks.onAdClicked = &RewardedVideoClicked;
    callbacks.onAdClosed = &RewardedVideoClosed;
    callbacks.onAdRewarded = &RewardedVideoRewarded;
    callbacks.onAdShowFailed = &RewardedVideoShowFailed;
    AdMediation::SetRewardedVideoCallbacks(std::move(callbacks));
    LoadLastCloseTime();
}

void AdRewardedVideo::LoadLastCloseTime() {
    State& s = S();
    const std::string text = Engine::Preferences::GetString(kLastCloseTimeKey, "0");
    int64_t stored = 0;
    const char* end = text.data() + text.size();
    // Parsing stops at the first character that does not fit: "120x" gives 120 without an error,
    // and only ptr != end shows that something was left over.
    auto [ptr, ec] = std::from_chars(text.data(), end, stored);
    // A broken value must not cost the player their videos: it counts as no close, and the cool-down that
    // starts now writes a good one.
    if (ec != std::errc() || ptr != end || text.empty() || stored < 0) {
        log.Warning("stored close time '" + text + "' is not a close time: reading it as 0",
                    "LoadLastCloseTime");
        stored = 0;
    }
    s.lastCloseTime = stored;
    // A first run reads the default "0" and comes here too, so a new player begins with a
    // cool-down.
    if (stored == 0) UpdateLastCloseTime();
}

void AdRewardedVideo::UpdateLastCloseTime() {
    // Queued because this may be called off the main thread, while State belongs to it. The time
    // is taken when the action runs, and the same number goes to memory and to the preferences, so
    // a restart resumes the same cool-down.
    MainThreadQueue::Enqueue([] {
        S().lastCloseTime = Now();
        Engine::Preferences::SetString(kLastCloseTimeKey, std::to_string(S().lastCloseTime));
    });
}

void AdRewardedVideo::OnOtherRewardedVideoAdClosed() {
    UpdateLastCloseTime();
}

bool AdRewardedVideo::IsVideoReady(bool ignoreTime) {
    const State& s = S();
    // A missing video does not make this false, since ShowVideo can load one first; a load already
    // under way does.
    if (s.isLoading || s.isShown) return false;
    return IsTimeReady(ignoreTime);
}

bool AdRewardedVideo::IsTimeReady(bool ignoreTime) {
    const State& s = S();
    // The comparison is strict on whole seconds: after a close at 100 with a gap of 30, 130 is
    // still too early and 131 is ready. A zero close time lasts only until the update queued by
    // LoadLastCloseTime has run.
    return ignoreTime || s.lastCloseTime == 0 || Now() > s.lastCloseTime + TimeBetween();
}

void AdRewardedVideo::LoadVideo() {
    State& s = S();
    // One load at a time, and none while a loaded video waits to be shown. The loading flag falls
    // when the network reports success or failure, the loaded flag when a show starts or the video
    // proves to be gone.
    if (s.isLoading || s.isLoaded) return;
    s.isLoading = true;
    AdMediation::LoadRewardedVideo();
}

void AdRewardedVideo::ShowVideo(const std::string& placementName) {
    State& s = S();
    if (s.isShown) return;
    // One request waits for its video at a time; its single result answers every caller waiting.
    if (s.loadShowRunning && !s.showFromLoadShow) {
        log.Info("a show is already waiting for its video: this request joins it", "ShowVideo");
        return;
    }
    if (!AdMediation::IsRewardedVideoAvailable()) {
        // A loaded flag over a video the network no longer has would make the load below a no-op.
        s.isLoaded = false;
        // LoadShow made this call and the video has gone again. Ending the request here, rather
        // than starting another LoadShow, keeps it from going round without end.
        if (s.showFromLoadShow) {
            EndLoadShowWithoutVideo();
            return;
        }
        s.loadShowRunning = true;
        MainThreadQueue::Instance()->StartRoutine(LoadShow());
        return;
    }
    // The flags change before the event goes out: a listener that calls ShowVideo again is turned
    // away by isShown, and the reward flags of the previous show can no longer leak into this one.
    s.rewardCalled = false;
    s.rewarded = false;
    s.isLoaded = false;
    s.isShown = true;
    Raise(AdvertisingEvent::RewardedVideoShown);
    if (placementName.empty())
        AdMediation::ShowRewardedVideo();
    else
        AdMediation::ShowRewardedVideo(placementName);
}

Engine::Routine AdRewardedVideo::LoadShow() {
    const double started = Engine::Time::realtimeSinceStartupAsDouble();
    // Does nothing when a load is already under way; the loop below then waits for that one.
    LoadVideo();
    // The loaded callback sets isLoaded from a queued main-thread action, so the routine has to
    // give up the frame for it to run. With a timeout of 3, the wait ends on the first frame at or
    // past 3 seconds.
    while (!S().isLoaded && Engine::Time::realtimeSinceStartupAsDouble() - started < LoadTimeout())
        co_await Engine::NextFrame();
    if (S().isLoaded) {
        // Lets ShowVideo past its check for a waiting request, which would otherwise take this
        // call for a second caller and return without showing.
        S().showFromLoadShow = true;
        ShowVideo("");
        S().showFromLoadShow = false;
        // A show that found no video has already ended the request.
        S().loadShowRunning = false;
    } else {
        EndLoadShowWithoutVideo();
    }
}

void AdRewardedVideo::EndLoadShowWithoutVideo() {
    // Cleared before the events, so a listener that asks for a new show is not joined to the
    // request that ends here.
    S().loadShowRunning = false;
    // The caller is waiting for one result: it gets false, so its listener does not pay on another video.
    Raise(AdvertisingEvent::RewardedVideoLoadTimeout);
    RaiseResult(false);
}

void AdRewardedVideo::StartWait() {
    S().waitStarted = true;
    MainThreadQueue::Instance()->StartRoutine(Wait());
}

Engine::Routine AdRewardedVideo::Wait() {
    // Gives the second of the reward and close callbacks time to arrive. A close at 0 ms and a
    // reward at 60 ms share this one wait, so the result is read after both and comes out true.
    co_await Engine::WaitForSecondsRealtime(kSettleSeconds);
    WaitOver();
}

void AdRewardedVideo::WaitOver() {
    // Lowered first, so a callback that arrives from now on starts a wait of its own. The result
    // is queued ahead of the closed event, so listeners hear them in that order.
    S().waitStarted = false;
    if (AutoLoad()) LoadVideo();
    MainThreadQueue::Enqueue(&RewardedCallbacks);
    MainThreadQueue::Enqueue(&ClosedCallbacks);
}

void AdRewardedVideo::RewardedCallbacks() {
    State& s = S();
    // When the reward and the close lie further apart than the settle time, each starts a wait;
    // the second one finds the result already out and adds none.
    if (s.rewardCalled) return;
    const bool value = s.rewarded;
    // Marked before the event, because a listener may start the next show, which clears this flag;
    // setting it afterwards would mark that new show as already answered.
    s.rewardCalled = true;
    s.rewarded = false;
    RaiseResult(value);
}

void AdRewardedVideo::ClosedCallbacks() {
    Raise(AdvertisingEvent::RewardedVideoClosed);
    if (AdMediation::IsRewardedVideoAvailable()) RewardedVideoAvailabilityChanged(true);
}

void AdRewardedVideo::RewardedVideoAvailabilityChanged(bool available) {
    // Queued again even from the main thread, so listeners get this event as an action of its own,
    // after the one that led to it.
    MainThreadQueue::Enqueue([available] {
        EventSystem::CallEvent(AdvertisingEvent::RewardedVideoAvailabilityChanged,
                               EventArgs<bool>(available));
    });
}

// ---- The network's callbacks: each queues one action ----

void AdRewardedVideo::RewardedVideoLoaded() {
    MainThreadQueue::Enqueue([] {
        S().isLoading = false;
        S().isLoaded = true;
        Raise(AdvertisingEvent::RewardedVideoLoaded);
        RewardedVideoAvailabilityChanged(true);
    });
}

void AdRewardedVideo::RewardedVideoLoadFailed(int code, const std::string& description) {
    // The captures copy the code and the text, since the action runs after the network's call, and
    // its reference, may have ended.
    MainThreadQueue::Enqueue([code, description] {
        S().isLoading = false;
        EventSystem::CallEvent(AdvertisingEvent::RewardedVideoLoadFailed,
                               EventArgs<int, std::string>(code, description));
        RewardedVideoAvailabilityChanged(false);
    });
}

void AdRewardedVideo::RewardedVideoOpened() {
    MainThreadQueue::Enqueue([] { Raise(AdvertisingEvent::RewardedVideoOpened); });
}

void AdRewardedVideo::RewardedVideoStarted() {
    MainThreadQueue::Enqueue([] { Raise(AdvertisingEvent::RewardedVideoStarted); });
}

void AdRewardedVideo::RewardedVideoEnded() {
    MainThreadQueue::Enqueue([] { Raise(AdvertisingEvent::RewardedVideoEnded); });
}

void AdRewardedVideo::RewardedVideoClicked() {
    MainThreadQueue::Enqueue([] { Raise(AdvertisingEvent::RewardedVideoClicked); });
}

void AdRewardedVideo::RewardedVideoClosed() {
    MainThreadQueue::Enqueue([] {
        S().isShown = false;
        UpdateLastCloseTime();
        // A reward that came first may already have a wait running, and this close simply shares
        // it.
        if (!S().waitStarted) StartWait();
    });
}

void AdRewardedVideo::RewardedVideoRewarded() {
    MainThreadQueue::Enqueue([] {
        State& s = S();
        // Its show's result is out and nothing is on screen: counting it now would pay a later show.
        if (s.rewardCalled && !s.isShown) {
            log.Warning("a reward came after its show's result: dropped", "RewardedVideoRewarded");
            return;
        }
        s.rewarded = true;
        if (!s.waitStarted) StartWait();
    });
}

void AdRewardedVideo::RewardedVideoShowFailed(int code, const std::string& description) {
    MainThreadQueue::Enqueue([code, description] {
        // The show is over without having played, so this handler starts neither the cool-down nor
        // the settle wait.
        S().isShown = false;
        // Reported here, so a stray close of this show cannot report a second result.
        S().rewardCalled = true;
        RaiseResult(false);
        EventSystem::CallEvent(AdvertisingEvent::RewardedVideoShowFailed,
                               EventArgs<int, std::string>(code, description));
    });
}

// ---- State ----

bool AdRewardedVideo::IsVideoLoaded() {
    return S().isLoaded;
}

int64_t AdRewardedVideo::GetRemainingTime() {
    return S().lastCloseTime + TimeBetween() - Now();
}

bool AdRewardedVideo::isLoading() {
    return S().isLoading;
}
bool AdRewardedVideo::isShown() {
    return S().isShown;
}
bool AdRewardedVideo::waitStarted() {
    return S().waitStarted;
}
bool AdRewardedVideo::rewardCalled() {
    return S().rewardCalled;
}
bool AdRewardedVideo::rewarded() {
    return S().rewarded;
}
bool AdRewardedVideo::loadShowRunning() {
    return S().loadShowRunning;
}
int64_t AdRewardedVideo::lastCloseTime() {
    return S().lastCloseTime;
}

void AdRewardedVideo::ResetForTesting() {
    // The next use is a first use again.
    S() = State();
}
TOLVARAN_STATIC_RESET(&AdRewardedVideo::ResetForTesting);

}  // namespace Keltra::AdvertisingSystems::IronSourceProvider
