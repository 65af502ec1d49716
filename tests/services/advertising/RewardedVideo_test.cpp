#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/sdk/AdMediation.h"
#include "engine/tasks/Clock.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/sessions/SessionManager.h"
#include "gameflow/game/TimeScaleManager.h"
#include "services/advertising/AdRewardedVideo.h"
#include "services/advertising/AdvertisingEvent.h"
#include "services/advertising/IronSourceAdvertisingProvider.h"
#include "tests/services/ServicesFixture.h"

using Engine::Sdk::AdMediation;
using Keltra::AdvertisingSystems::Advertising;
using Keltra::AdvertisingSystems::AdvertisingEvent;
using Keltra::AdvertisingSystems::IronSourceProvider::AdRewardedVideo;
using Keltra::AdvertisingSystems::IronSourceProvider::IronSourceAdvertisingProvider;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Common prefix of the event names. Events filters by it and strips it to keep the expectations
// short.
const std::string kVideo = "AdvertisingRewardedVideo";
// Global because the listener is a plain function without a fixture to write to, so SetUp has to
// empty it for each test.
std::vector<bool> results;
void OnResult(const EventArgs<>* args) {
    const auto* result = Keltra::Events::ArgsAs<EventArgs<bool>>(args);
    // An event without a bool payload is recorded as false, so the list grows by one for each
    // result event, whatever it carries.
    results.push_back(result && result->value);
}

// The game's provider over the stand-in network with its answers held, on a session clock that follows the
// stepped clock from a whole second, as headless runs have it.
class RewardedVideoTest : public ServicesTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        Keltra::Settings::SettingsManager::InitWith({"settings/AdvertisingSystemSettings",
                                                     "settings/IronSourceIdSettings",
                                                     "settings/IronSourceRuntimeSettings"});
        Reset();
        Keltra::MainThreads::MainThreadQueue::Init();
        // Cut to a whole second, then only the stepped clock moves it forward. Cool-downs
        // therefore depend on the frames run and not on how long the test really takes.
        const auto start = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        Keltra::Sessions::SessionManager::SetClock([start] {
            const auto elapsed = std::chrono::nanoseconds(Engine::Clock::Instance().NowNanos());
            return std::chrono::time_point_cast<Keltra::Sessions::Ticks>(start) +
                   std::chrono::floor<Keltra::Sessions::Ticks>(elapsed);
        });
        AdMediation::SetHoldCallbacks(true);
        EventSystem::RegisterEventListener(AdvertisingEvent::RewardedVideoRewarded, Listener::Of(&OnResult));
        results.clear();
    }
    void TearDown() override {
        // Names the same function as the registration. The listener must go, or it would write
        // into the results of later tests.
        EventSystem::UnRegisterEventListener(AdvertisingEvent::RewardedVideoRewarded,
                                             Listener::Of(&OnResult));
        Reset();
        Keltra::Sessions::SessionManager::SetClock({});
        Fixture::TearDown();
    }
    // Also called inside tests to play several start-ups in a row. It leaves the provider registry
    // alone, so a test that calls Start more than once resets AdvertisingSystem itself.
    static void Reset() {
        AdMediation::ResetForTesting();
        // Holding is switched on again after the network's reset, before start-up can cause an
        // answer.
        AdMediation::SetHoldCallbacks(true);
        Advertising::ResetForTesting();
        AdRewardedVideo::ResetForTesting();
        IronSourceAdvertisingProvider::ResetForTesting();
        TimeScaleManager::ResetForTesting();
    }
    // Start-up and the facade in "Setup", then the first cool-down over.
    void Start(bool waitOutCoolDown = true) {
        IronSourceAdvertisingProvider::CreateAndRegisterProvider();
        Keltra::AdvertisingSystems::AdvertisingSystem::Init();
        Engine::GameObject::Create("Advertising")->AddComponent<Advertising>();
        ASSERT_TRUE(IronSourceAdvertisingProvider::initialized());
        // The first run begins with a cool-down of about two seconds; 2.1 s gets past it.
        if (waitOutCoolDown) RunSeconds(2.1);
    }
    // A loaded video, as after a manual load.
    void Load() {
        Advertising::LoadRewardedVideo();
        // Insists on exactly one answer, so a load that was never requested fails here and not
        // later in the test. The frames after it let the main thread take in the result.
        ASSERT_EQ(AdMediation::Deliver(1), 1);
        Frames(3);
        ASSERT_TRUE(AdRewardedVideo::IsVideoLoaded());
    }
    void Mode(const std::vector<std::string>& words) {
        AdMediation::ShowMode mode;
        std::string error;
        // A mistyped mode fails with the parser's message instead of running the test in some
        // default mode.
        ASSERT_TRUE(AdMediation::ParseShowMode(words, mode, error)) << error;
        AdMediation::SetShowMode(mode);
    }
    void LoadMode(const std::vector<std::string>& words) {
        AdMediation::LoadMode mode;
        std::string error;
        ASSERT_TRUE(AdMediation::ParseLoadMode(words, mode, error)) << error;
        AdMediation::SetLoadMode(mode);
    }
    // Held answers, then `seconds` of frames.
    void Deliver(int count, double seconds = 0.1) {
        // Fewer held answers than asked for is a failure, so the counts in the tests also check
        // how many answers a step produces.
        EXPECT_EQ(AdMediation::Deliver(count), count);
        RunSeconds(seconds);
    }
    // The advertising events raised since the last call, without the availability reports.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const std::string& name : raised)
            if (name.rfind(kVideo, 0) == 0 && name != AdvertisingEvent::RewardedVideoAvailabilityChanged)
                out.push_back(name.substr(kVideo.size()));
        raised.clear();
        return out;
    }
};

TEST_F(RewardedVideoTest, InitTellsTheNetworkTheConsentInOrder) {
    for (bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        Reset();
        Keltra::AdvertisingSystems::AdvertisingSystem::ResetForTesting();
        Keltra::Consent::ConsentManager::ResetForTesting();
        // Consent is set before Start because the network is told about it during Init.
        if (granted) Keltra::Consent::ConsentManager::SetConsent(true);
        Start(false);
        const std::string flag = granted ? "true" : "false";
        // Demands this exact sequence with nothing in between or after. The consent and metadata
        // calls come ahead of the network's Init, and do_not_sell is the opposite of the consent
        // flag.
        EXPECT_THAT(AdMediation::Calls(),
                    ElementsAre("SetConsent(" + flag + ")",
                                std::string("SetMetaData(do_not_sell, ") + (granted ? "false" : "true") + ")",
                                "SetMetaData(is_child_directed, false)", "SetMetaData(AdMob_TFUA, false)",
                                "SetMetaData(SecondNetwork_ChildDirected, false)",
                                "SetMetaData(Pangle_COPPA, 0)", "SetManualLoadRewardedVideo(true)",
                                "Init(<key>, INTERSTITIAL, REWARDED_VIDEO, BANNER)"));
        // No video is loaded at start-up.
        EXPECT_FALSE(AdRewardedVideo::isLoading());
    }
}

TEST_F(RewardedVideoTest, TheFirstRunStartsACoolDownThatOutlivesARestart) {
    Start(false);
    Frames(2);
    // With no stored time, the first run records the present as if a video had just closed, which
    // starts the cool-down.
    const int64_t closed = AdRewardedVideo::lastCloseTime();
    EXPECT_GT(closed, 0);
    EXPECT_EQ(Engine::Preferences::GetString(AdRewardedVideo::kLastCloseTimeKey), std::to_string(closed));
    EXPECT_FALSE(Advertising::IsRewardedVideoReady(false));
    // Passing true skips the cool-down. Start-up has loaded no video, so readiness here does not
    // mean that one is loaded; a show request can load it first.
    EXPECT_TRUE(Advertising::IsRewardedVideoReady(true));
    RunSeconds(2.1);
    EXPECT_TRUE(Advertising::IsRewardedVideoReady(false));
    // A restart reads the stored time back instead of starting a new cool-down.
    AdRewardedVideo::ResetForTesting();
    IronSourceAdvertisingProvider::ResetForTesting();
    // Init is called on a provider directly, as no facade is needed to read the time back.
    // Preferences are not reset in between, which is what makes this a restart.
    ASSERT_TRUE(IronSourceAdvertisingProvider().Init());
    Frames(2);
    EXPECT_EQ(AdRewardedVideo::lastCloseTime(), closed);
}

TEST_F(RewardedVideoTest, StoredCloseTimesThatAreNoTimesReadAsNoneAndAreRewritten) {
    // The entry "12x" shows that the whole text has to be a number: it is refused and not read as
    // 12. A negative number is refused too.
    for (const char* stored : {"x12", "-5", "", "12x"}) {
        SCOPED_TRACE(stored);
        Reset();
        Engine::Preferences::SetString(AdRewardedVideo::kLastCloseTimeKey, stored);
        Engine::ScopedLogCapture log;
        ASSERT_TRUE(IronSourceAdvertisingProvider().Init());
        EXPECT_TRUE(log.Contains("is not a close time"));
        EXPECT_TRUE(IronSourceAdvertisingProvider::initialized());
        // The replacement time is written within the next frames, not necessarily during Init
        // itself.
        Frames(2);
        EXPECT_EQ(Engine::Preferences::GetString(AdRewardedVideo::kLastCloseTimeKey),
                  std::to_string(AdRewardedVideo::lastCloseTime()));
        EXPECT_GT(AdRewardedVideo::lastCloseTime(), 0);
    }
}

// Reward and close in either order, close enough: one true result, then one "Closed", then the next load.
TEST_F(RewardedVideoTest, RewardAndCloseInEitherOrderReportOneTrue) {
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"watch"}, {"watch", "close-first"}}) {
        SCOPED_TRACE(mode.size());
        Reset();
        Keltra::AdvertisingSystems::AdvertisingSystem::ResetForTesting();
        results.clear();
        Start();
        Load();
        Mode(mode);
        // Throws away the "Loaded" event, so the list below starts with the show.
        Events();
        Advertising::ShowRewardedVideo("menu_top_bar");
        EXPECT_TRUE(AdRewardedVideo::isShown());
        Deliver(4, 0.05);  // opened, started, ended, then the first of reward and close
        Deliver(1, 0.5);   // the other one 50 ms later
        // Neither reward nor close decides the result alone: when the close comes first, the
        // result waits a short while for the reward, and 50 ms falls within that wait.
        EXPECT_THAT(results, ElementsAre(true));
        EXPECT_THAT(Events(), ElementsAre("Shown", "Opened", "Started", "Ended", "Rewarded", "Closed"));
        EXPECT_FALSE(AdRewardedVideo::isShown());
        EXPECT_TRUE(AdRewardedVideo::isLoading());  // the post-show load
        EXPECT_THAT(AdMediation::Calls(), ::testing::Contains("ShowRewardedVideo(menu_top_bar)"));
    }
}

TEST_F(RewardedVideoTest, ALateRewardIsDroppedAndTheNextSkippedShowIsFalse) {
    Start();
    Load();
    Mode({"late", "500"});
    Advertising::ShowRewardedVideo("menu_top_bar");
    Deliver(4, 0.5);  // ... closed; the settle wait ends without a reward
    EXPECT_THAT(results, ElementsAre(false));
    Events();
    Engine::ScopedLogCapture log;
    // The post-show load comes in, then the reward half a second after the close.
    Deliver(2, 2.0);
    EXPECT_TRUE(log.Contains("a reward came after its show's result: dropped"));
    EXPECT_THAT(Events(), ElementsAre("Loaded"));
    // If the late reward had left this flag set, the skipped show that follows would be reported
    // as watched.
    EXPECT_FALSE(AdRewardedVideo::rewarded());
    EXPECT_FALSE(AdRewardedVideo::waitStarted());

    Mode({"skip"});
    ASSERT_TRUE(Advertising::IsRewardedVideoReady(false));
    Advertising::ShowRewardedVideo("iap_shop");
    Deliver(3, 0.5);
    // The second false belongs to the skipped show; the late reward added no entry of its own.
    EXPECT_THAT(results, ElementsAre(false, false));
}

TEST_F(RewardedVideoTest, AShowWithoutAVideoLoadsFirstAndShowsWithoutAPlacement) {
    Start();
    Advertising::ShowRewardedVideo("iap_shop");
    EXPECT_TRUE(AdRewardedVideo::isLoading());
    // A second request while the first waits joins it rather than starting another load.
    Advertising::ShowRewardedVideo("menu_top_bar");
    // Stays below the load time-out, which another test shows has passed after 3.2 s, so the
    // request is still waiting when the video arrives.
    RunSeconds(2.0);
    Events();
    Deliver(1, 0.2);  // the video arrives after 2 s
    EXPECT_TRUE(AdRewardedVideo::isShown());
    // The placement given with the request is not kept through the wait: the network is asked to
    // show without one.
    EXPECT_EQ(AdMediation::Calls().back(), "ShowRewardedVideo()");
    EXPECT_THAT(Events(), ElementsAre("Loaded", "Shown"));
}

TEST_F(RewardedVideoTest, ALoadThatNeverCompletesEndsTheRequestWithFalse) {
    Start();
    LoadMode({"never"});
    Advertising::ShowRewardedVideo("iap_shop");
    Events();
    // Runs past the limit on waiting for a load. The request then ends with a time-out event
    // followed by a false result, so a caller waiting for a result still gets one.
    RunSeconds(3.2);
    EXPECT_THAT(Events(), ElementsAre("LoadTimeout", "Rewarded"));
    EXPECT_THAT(results, ElementsAre(false));
    // The waiting routine has ended, which leaves the way free for the next request.
    EXPECT_FALSE(AdRewardedVideo::loadShowRunning());
}

TEST_F(RewardedVideoTest, AnExpiredVideoIsLoadedAgainAndNeverLoops) {
    Start();
    Load();
    // The network loses its video while AdRewardedVideo still counts it as loaded. The show
    // request finds out and starts a new load.
    AdMediation::Expire();
    LoadMode({"fail", "509", "nofill", "100"});
    Events();
    Advertising::ShowRewardedVideo("menu_top_bar");
    EXPECT_FALSE(AdRewardedVideo::IsVideoLoaded());
    EXPECT_TRUE(AdRewardedVideo::isLoading());
    // The failed load does not end the request at once: the routine goes on waiting and gives the
    // result only at the time-out, hence "LoadFailed" before "LoadTimeout".
    Deliver(1, 3.2);
    EXPECT_THAT(Events(), ElementsAre("LoadFailed", "LoadTimeout", "Rewarded"));
    EXPECT_THAT(results, ElementsAre(false));

    // Loaded, then gone just before the routine shows it: the request ends like a time-out, once.
    results.clear();
    LoadMode({"ready", "500"});
    Advertising::ShowRewardedVideo("menu_top_bar");
    // Calls the network directly because the fixture's Deliver would run frames, and the routine
    // could show the video before it expires on the next line.
    AdMediation::Deliver(1);
    AdMediation::Expire();
    RunSeconds(0.2);
    EXPECT_THAT(Events(), ElementsAre("Loaded", "LoadTimeout", "Rewarded"));
    EXPECT_THAT(results, ElementsAre(false));
    EXPECT_FALSE(AdRewardedVideo::loadShowRunning());
}

TEST_F(RewardedVideoTest, AFailedShowReportsFalseThenTheFailureAndIsReadyAgain) {
    Start();
    Load();
    Mode({"fail", "520", "x"});
    std::vector<std::pair<int, std::string>> failures;
    Events();
    Advertising::ShowRewardedVideo("menu_top_bar");
    Deliver(1);
    // The false result is raised before "ShowFailed", so a listener to the failure finds the
    // result already reported.
    EXPECT_THAT(Events(), ElementsAre("Shown", "Rewarded", "ShowFailed"));
    EXPECT_THAT(results, ElementsAre(false));
    EXPECT_FALSE(AdRewardedVideo::isShown());
    EXPECT_TRUE(AdRewardedVideo::IsVideoReady(true));
    // A stray close of that show cannot report a second result.
    AdRewardedVideo::RewardedVideoClosed();
    RunSeconds(0.3);
    EXPECT_THAT(results, ElementsAre(false));
}

TEST_F(RewardedVideoTest, RefusedShowsRaiseNothing) {
    Start();
    Load();
    Mode({"skip"});
    // Its answers stay held, so this video remains on screen when the second request comes.
    Advertising::ShowRewardedVideo("menu_top_bar");
    Events();
    Engine::ScopedLogCapture log;
    Advertising::ShowRewardedVideo("menu_top_bar");
    EXPECT_TRUE(log.Contains("show refused: a video is on screen"));
    // Not even a false "Rewarded" is raised. A result here would be taken for the result of the
    // video still showing.
    EXPECT_THAT(Events(), IsEmpty());
}

// Whatever the outcome, game time is paused while the video shows and runs again after its one result, and
// the sound comes back.
TEST_F(RewardedVideoTest, EveryOutcomeGivesTimeAndSoundBack) {
    // Both listeners are in place before the first show. They react to the same events, so a
    // missing or doubled result would disturb time or sound.
    TimeScaleManager::Init();
    Keltra::AdvertisingSystems::DisableSoundOnAd::Init();
    Start();
    Engine::AudioListener::SetVolume(0.8f);
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"watch"},
                                                 {"watch", "close-first"},
                                                 {"late", "500"},
                                                 {"skip"},
                                                 {"fail", "520", "x"}}) {
        SCOPED_TRACE(mode[0] + std::to_string(mode.size()));
        // Brings in the load left over from the previous outcome, then runs past the cool-down, so
        // each mode starts from the same state.
        AdMediation::Deliver();
        RunSeconds(2.1);
        // A loaded video may remain from the delivery above; a manual load is made only when there
        // is none.
        if (!AdRewardedVideo::IsVideoLoaded()) Load();
        Mode(mode);
        const size_t before = results.size();
        Advertising::ShowRewardedVideo("menu_top_bar");
        // Checked without running a frame: the pause and the mute take effect within the show
        // call.
        EXPECT_TRUE(TimeScaleManager::IsPausedForAd());
        EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.0f);
        while (AdMediation::heldCount() > 0 && AdMediation::Deliver(1) == 1) RunSeconds(0.3);
        RunSeconds(0.3);
        EXPECT_EQ(results.size(), before + 1);
        EXPECT_FALSE(TimeScaleManager::IsPausedForAd());
        // A loose bound, enough to tell running time from paused time.
        EXPECT_GT(Engine::Time::timeScale(), 0.5f);
        EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.8f);
    }
}

// Answers on a real worker, many of them: every advertising event still reaches the bus on the main thread.
TEST_F(RewardedVideoTest, AnswersFromAWorkerReachTheBusOnTheMainThread) {
    // Has to be set after SetUp, which turns holding on, and before Start, so start-up answers
    // also come from the worker.
    AdMediation::SetHoldCallbacks(false);
    Start();
    const std::thread::id main = std::this_thread::get_id();
    // Atomic because the observer could be called on a worker if the rule were broken, and the
    // count must still be right then.
    std::atomic<int> offThread{0};
    const int token = EventSystem::AddRaiseObserver([&](std::string_view) {
        if (std::this_thread::get_id() != main) ++offThread;
    });
    Mode({"watch"});
    for (int i = 0; i < 10; ++i) {
        Advertising::ShowRewardedVideo("menu_top_bar");
        // Long enough for one whole round of load, show and result plus the cool-down, so each
        // request finds the previous one finished.
        RunSeconds(2.5);
    }
    // The observer refers to locals of this test and is removed before they go out of scope.
    EventSystem::RemoveRaiseObserver(token);
    EXPECT_EQ(offThread.load(), 0);
    // One result for each of the ten requests: none lost on the way from the worker and none
    // reported twice.
    EXPECT_EQ(results.size(), 10u);
    for (bool r : results) EXPECT_TRUE(r);
}

}  // namespace
