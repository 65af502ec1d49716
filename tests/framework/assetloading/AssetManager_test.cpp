/*
 * Checks how the asset manager loads keys, counts references and recovers from failure, with a
 * small catalogue on disk. A load is only a request: its callbacks run in a later frame, so tests
 * step the runtime until an answer arrives. Loading takes no reference; GetAsset takes one and
 * AssetUnloaded gives one back, and the last one given back unloads the asset. The engine's own
 * read and hold counts are compared as well, to show that the manager neither reads twice nor
 * keeps a hold after a failure.
 */
#include "framework/assetloading/AssetManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "tests/framework/assetloading/AssetLoadingFixture.h"

using Keltra::AssetLoading::AssetManager;

namespace {

using AssetLoadingTests::AssetLoadingTest;
using AssetManagerTest = AssetLoadingTest;

// Awaits a load inside a routine and keeps the outcome where the test can read it.
class AwaitingLoader : public Engine::Behaviour {
public:
    bool finished = false;
    bool ok = false;
    // The key is taken by value because the routine outlives the call that starts it, and a
    // reference could dangle after the first wait.
    Engine::Routine Load(std::string key) {
        ok = co_await AssetManager::LoadAssetTask(key);
        // Set after ok, so a test that sees finished can rely on the result.
        finished = true;
    }
};

TEST_F(AssetManagerTest, KnowsTheCatalogueKeysByType) {
    EXPECT_TRUE(AssetManager::AssetExists("Crate", Engine::AssetTypes::GameObject));
    // An empty type matches a key of whatever type, but the key must still exist, as "Nothing"
    // shows.
    EXPECT_TRUE(AssetManager::AssetExists("Crate", ""));
    EXPECT_FALSE(AssetManager::AssetExists("Crate", "Text"));
    EXPECT_TRUE(AssetManager::AssetExists("Notes", "Text"));
    EXPECT_FALSE(AssetManager::AssetExists("Notes", Engine::AssetTypes::GameObject));
    EXPECT_FALSE(AssetManager::AssetExists("Nothing", ""));
}

// The two requests differ in callback form, with and without the key, and must still share one
// read.
TEST_F(AssetManagerTest, TwoLoadsOfOneKeyMakeOneReadAndBothCallBackOnTheMainThreadInALaterFrame) {
    const auto mainThread = std::this_thread::get_id();
    const int requestFrame = Engine::Time::frameCount();
    int plainFrame = -1, keyedFrame = -1;
    bool plainOk = false, keyedOk = false;
    std::string keyedKey;
    AssetManager::LoadAsset("Crate", [&](bool success) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        plainOk = success;
        plainFrame = Engine::Time::frameCount();
    });
    AssetManager::LoadAsset("Crate", [&](const std::string& key, bool success) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        keyedKey = key;
        keyedOk = success;
        keyedFrame = Engine::Time::frameCount();
    });
    // Neither callback may run inside LoadAsset itself, even though the file is at hand.
    EXPECT_EQ(plainFrame, -1);
    EXPECT_EQ(keyedFrame, -1);
    // The callbacks write to locals by reference, so the test must wait for both before it may
    // end.
    ASSERT_TRUE(runtime->RunUntil([&] { return plainFrame >= 0 && keyedFrame >= 0; }, 20));
    EXPECT_TRUE(plainOk);
    EXPECT_TRUE(keyedOk);
    EXPECT_EQ(keyedKey, "Crate");
    EXPECT_GT(plainFrame, requestFrame);
    EXPECT_EQ(Engine::Assets::ReadCount("Crate"), 1);
    EXPECT_TRUE(AssetManager::IsAssetLoaded("Crate"));
    // A load alone takes no reference.
    EXPECT_EQ(AssetManager::ReferenceCount("Crate"), 0u);

    // Loading a loaded key calls back without another read.
    bool again = false;
    AssetManager::LoadAsset("Crate", [&](bool success) { again = success; });
    ASSERT_TRUE(runtime->RunUntil([&] { return again; }, 20));
    EXPECT_EQ(Engine::Assets::ReadCount("Crate"), 1);
}

TEST_F(AssetManagerTest, ReferencesReleaseTheAssetWhenTheLastIsGivenBack) {
    bool loaded = false;
    AssetManager::LoadAsset("Crate", [&](bool success) { loaded = success; });
    ASSERT_TRUE(runtime->RunUntil([&] { return loaded; }, 20));

    std::shared_ptr<Engine::Template> first, second;
    ASSERT_TRUE(AssetManager::GetAsset("Crate", first));
    ASSERT_TRUE(AssetManager::GetAsset("Crate", second));
    ASSERT_NE(first, nullptr);
    // Both calls hand out the same template, not copies, while the count goes up by one for each.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->root()["name"], "Crate");
    EXPECT_EQ(AssetManager::ReferenceCount("Crate"), 2u);

    AssetManager::AssetUnloaded("Crate");
    EXPECT_TRUE(AssetManager::IsAssetLoaded("Crate"));
    EXPECT_TRUE(Engine::Assets::IsLoaded("Crate"));
    // The count is what decides: the asset unloads here although first and second still point to
    // the template.
    AssetManager::AssetUnloaded("Crate");
    EXPECT_FALSE(AssetManager::IsAssetLoaded("Crate"));
    EXPECT_FALSE(Engine::Assets::IsLoaded("Crate"));

    // Filled with a marker beforehand, so the check shows that a failed GetAsset empties its
    // output rather than leaving an old value.
    Engine::Asset none = Engine::Asset(std::make_shared<int>(0), "Marker");
    EXPECT_FALSE(AssetManager::GetAsset("Crate", none));
    EXPECT_FALSE(none);
}

TEST_F(AssetManagerTest, GivingBackAnAssetNobodyTookWarnsAndKeepsIt) {
    bool loaded = false;
    AssetManager::LoadAsset("Crate", [&](bool success) { loaded = success; });
    ASSERT_TRUE(runtime->RunUntil([&] { return loaded; }, 20));
    // Capturing starts after the load, so the messages come from the give-back alone.
    Engine::ScopedLogCapture log;
    AssetManager::AssetUnloaded("Crate");
    EXPECT_TRUE(log.Contains("[AssetManager]"));
    EXPECT_TRUE(log.Contains("given back more often than it was taken"));
    EXPECT_TRUE(AssetManager::IsAssetLoaded("Crate"));
    // The count stops at zero and doesn't go below, so a later GetAsset still counts from 0 to 1.
    EXPECT_EQ(AssetManager::ReferenceCount("Crate"), 0u);
    // A key that was never loaded is simply not there.
    log.sink().Clear();
    AssetManager::AssetUnloaded("Barrel");
    EXPECT_TRUE(log.sink().Entries().empty());
}

// One way for a load to fail, and whether a second attempt is expected to work.
struct FailureCase {
    const char* name;
    std::string key;
    // How many loads of the key are made to fail. With 1, the first attempt fails and the retry
    // goes through.
    int scriptedFailures;
    bool retrySucceeds;
};

class AssetManagerFailureTest : public AssetLoadingTest, public ::testing::WithParamInterface<FailureCase> {};

// Every waiter hears false, nothing is kept, and the key can be loaded again.
TEST_P(AssetManagerFailureTest, FailsEveryWaiterKeepsNothingAndCanBeRetried) {
    const FailureCase& c = GetParam();
    // Must be set before the first request, as that request starts the attempt that has to fail.
    Engine::Assets::ScriptFailures(c.key, c.scriptedFailures);
    int answers = 0;
    bool anyTrue = false;
    AssetManager::LoadAsset(c.key, [&](bool success) {
        ++answers;
        anyTrue |= success;
    });
    AssetManager::LoadAsset(c.key, [&](const std::string&, bool success) {
        ++answers;
        anyTrue |= success;
    });
    // A third waiter on the same key, this time through a task. One scripted failure has to reach
    // all three.
    auto task = AssetManager::LoadAssetTask(c.key);
    ASSERT_TRUE(runtime->RunUntil([&] { return answers == 2 && task->isDone(); }, 20)) << c.name;
    EXPECT_FALSE(anyTrue);
    EXPECT_FALSE(task->success());
    EXPECT_FALSE(AssetManager::IsAssetLoaded(c.key));
    // The engine must hold nothing either, or the failed key would stay in memory with no owner.
    EXPECT_EQ(Engine::Assets::HoldCount(c.key), 0);

    bool retried = false, retryOk = false;
    AssetManager::LoadAsset(c.key, [&](bool success) {
        retried = true;
        retryOk = success;
    });
    ASSERT_TRUE(runtime->RunUntil([&] { return retried; }, 20)) << c.name;
    EXPECT_EQ(retryOk, c.retrySucceeds);
    // A retry that works keeps the asset, and one that fails again leaves nothing behind.
    EXPECT_EQ(AssetManager::IsAssetLoaded(c.key), c.retrySucceeds);
}

// The missing key fails without a script and fails again on retry. Test names use the key because
// the case names contain spaces, which GoogleTest doesn't allow there.
INSTANTIATE_TEST_SUITE_P(Cases, AssetManagerFailureTest,
                         ::testing::Values(FailureCase{"missing key", "Nothing", 0, false},
                                           FailureCase{"load without an object", "Crate", 1, true}),
                         [](const auto& info) { return info.param.key; });

TEST_F(AssetManagerTest, AThrowingCallbackDoesNotStopTheOthers) {
    Engine::ScopedLogCapture log;
    int called = 0;
    // The waiters add 1, 10 and 100, so the sum of 111 shows that each ran once and that the later
    // two heard success.
    AssetManager::LoadAsset("Crate", [&](bool) {
        ++called;
        throw std::runtime_error("first waiter broke");
    });
    AssetManager::LoadAsset("Crate", [&](bool success) { called += success ? 10 : 0; });
    AssetManager::LoadAsset("Crate", [&](const std::string&, bool success) { called += success ? 100 : 0; });
    ASSERT_TRUE(runtime->RunUntil([&] { return called == 111; }, 20));
    EXPECT_TRUE(log.Contains("first waiter broke"));
}

TEST_F(AssetManagerTest, AWaitTimesOutAfterItsPollsAddUpTo20SecondsAndALateResultIsGivenBack) {
    // The engine's read takes 200 s; a frame polls once, counting 2 ms, so the wait gives up after about
    // 10,000 frames (167 s at 60 frames per second), not after 20 s.
    Engine::Assets::SetLatency(200000);
    bool answered = false, ok = true;
    AssetManager::LoadAsset("Crate", [&](bool success) {
        answered = true;
        ok = success;
    });
    // 25 s is past 20 s of game time, yet there is no answer, because the limit counts polls and
    // not the clock.
    RunSeconds(25);
    EXPECT_FALSE(answered);
    // 25 s at 60 frames per second are 1500 frames, so subtracting them gives the frame of the
    // request.
    const int start = Engine::Time::frameCount() - 1500;
    ASSERT_TRUE(runtime->RunUntil([&] { return answered; }, 12000));
    EXPECT_FALSE(ok);
    const int frames = Engine::Time::frameCount() - start;
    // 20,000 ms at 2 ms per poll make 10,000 polls, one per frame. The upper limit allows ten
    // frames more for starting and answering.
    EXPECT_GE(frames, AssetManager::TimeoutMs / AssetManager::PollIntervalMs);
    EXPECT_LE(frames, AssetManager::TimeoutMs / AssetManager::PollIntervalMs + 10);

    // When the engine's read finally lands, the abandoned attempt hands it back rather than keeping it.
    ASSERT_TRUE(runtime->RunUntil([] { return !Engine::Assets::System().IsLoading("Crate"); }, 4000));
    // Gives the abandoned attempt time to notice the finished read and hand it back.
    Frames(2);
    EXPECT_FALSE(AssetManager::IsAssetLoaded("Crate"));
    EXPECT_EQ(Engine::Assets::HoldCount("Crate"), 0);

    Engine::Assets::SetLatency(0);
    bool retryOk = false;
    AssetManager::LoadAsset("Crate", [&](bool success) { retryOk = success; });
    ASSERT_TRUE(runtime->RunUntil([&] { return retryOk; }, 20));
    // One hold, the manager's own. A leftover from the timed-out attempt would make it two.
    EXPECT_EQ(Engine::Assets::HoldCount("Crate"), 1);
}

TEST_F(AssetManagerTest, ARoutineAwaitsTheLoadTask) {
    auto* loader = Engine::GameObject::Create("Loader")->AddComponent<AwaitingLoader>();
    loader->StartRoutine(loader->Load("Crate"));
    ASSERT_TRUE(runtime->RunUntil([&] { return loader->finished; }, 20));
    EXPECT_TRUE(loader->ok);
    // Engine::Asset can carry different types, so the test asks which one came back.
    Engine::Asset asset;
    EXPECT_TRUE(AssetManager::GetAsset("Crate", asset));
    EXPECT_TRUE(asset.Is<Engine::Template>());
}

}  // namespace
