/*
 * Checks the queue that carries work to the main thread, one action per frame, along with its
 * timed tasks and its exit notice. A host component in the scene runs the queued actions; Init,
 * Instance or a first Enqueue brings it into being. Schedule runs a task after a span of real
 * time, independent of the queue, and ExecuteOnMainThread wraps an action so that a caller can
 * wait for its end. The tests advance frames by hand, which lets them state the exact frame an
 * action runs in.
 */
#include "framework/mainthreads/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/tasks/Clock.h"
#include "engine/tasks/Tasks.h"
#include "framework/mainthreads/ExecuteOnMainThread.h"
#include "tests/support/TestRuntime.h"

using Keltra::MainThreads::ExecuteOnMainThread;
using Keltra::MainThreads::MainThreadQueue;

namespace {

// Counts the application exiting notices in `exits`, from before the host exists until the runtime
// has been taken down.
class MainThreadQueueTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        exitToken = MainThreadQueue::AddApplicationExiting([this] { ++exits; });
    }
    // The handler captures the fixture, so it has to be removed before the fixture goes. It stays
    // registered through the base teardown, which can still destroy the host.
    void TearDown() override {
        RuntimeTest::TearDown();
        MainThreadQueue::RemoveApplicationExiting(exitToken);
    }
    int exitToken = 0;
    int exits = 0;
};

TEST_F(MainThreadQueueTest, RunsOneActionPerFrameInOrderAndSurvivesAThrowingOne) {
    MainThreadQueue::Init();
    std::vector<int> frames;
    for (int i = 0; i < 10; ++i) {
        MainThreadQueue::Enqueue([&frames, i] {
            // Frame and index are packed into one number: action 3 running in frame 4 records 403.
            // The entry is made before the throw, so the failing action is recorded too, and 504
            // after it shows that the queue went on in the next frame.
            frames.push_back(Engine::Time::frameCount() * 100 + i);
            if (i == 3) throw std::runtime_error("action failed");
        });
    }
    // Two frames more than there are actions, so an action run twice would show up as an extra
    // entry.
    Frames(12);
    std::vector<int> expected;
    for (int i = 0; i < 10; ++i) expected.push_back((i + 1) * 100 + i);
    EXPECT_EQ(frames, expected);
}

TEST_F(MainThreadQueueTest, AnActionEnqueuedDuringAFrameRunsInALaterOne) {
    std::vector<int> frames;
    MainThreadQueue::Enqueue([&frames] {
        frames.push_back(Engine::Time::frameCount());
        // Were the inner action run in the same frame, the result would be 1, 1 instead of 1, 2.
        MainThreadQueue::Enqueue([&frames] { frames.push_back(Engine::Time::frameCount()); });
    });
    Frames(3);
    EXPECT_EQ(frames, (std::vector<int>{1, 2}));
}

TEST_F(MainThreadQueueTest, EnqueueBeforeTheHostExistsCreatesItOnTheMainThread) {
    bool ran = false;
    MainThreadQueue::Enqueue([&ran] { ran = true; });
    Engine::GameObject* host = Engine::GameObject::Find("MainThreadQueue");
    ASSERT_NE(host, nullptr);
    Frames(1);
    EXPECT_TRUE(ran);
    // The scene loaded here is empty, so the host can be found afterwards only if it outlived the
    // load.
    Engine::SceneManager::SetBuildList({{"Other", "", [](Engine::Scene&) {}}});
    Engine::SceneManager::LoadScene(0);
    Frames(2);
    EXPECT_EQ(Engine::GameObject::Find("MainThreadQueue"), host);  // persistent across loads
}

TEST_F(MainThreadQueueTest, ActionsFromWorkerThreadsRunOnTheMainThread) {
    MainThreadQueue::Init();
    std::atomic<int> ran{0};
    const std::thread::id main = std::this_thread::get_id();
    std::vector<Engine::Task<void>> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.push_back(Engine::Tasks::Run([&ran, main] {
            MainThreadQueue::Enqueue([&ran, main] {
                if (std::this_thread::get_id() == main) ++ran;
            });
        }));
    // Waiting for the workers first ensures that all four actions are queued before the frames
    // begin. Four frames then suffice at one action each, and `ran` reaches 4 only if each ran on
    // the main thread.
    for (auto& t : tasks) t.Wait();
    Frames(4);
    EXPECT_EQ(ran, 4);
}

TEST_F(MainThreadQueueTest, ScheduleWaitsRealTimeWhilePausedAndIgnoresTheQueue) {
    MainThreadQueue::Init();
    // The smallest positive float as time scale: game time practically stands still while real
    // time goes on.
    Engine::Time::SetTimeScale(std::numeric_limits<float>::denorm_min());
    int queuedRan = 0;
    // At 60 frames per second the 2.1 seconds below take about 126 frames, so 200 actions keep the
    // queue busy beyond the moment the scheduled task is due.
    for (int i = 0; i < 200; ++i) MainThreadQueue::Enqueue([&queuedRan] { ++queuedRan; });
    double ranAt = -1;
    int frameRan = -1;
    int queuedByThen = -1;
    MainThreadQueue::Schedule(2.0f, [&] {
        ranAt = Engine::Time::realtimeSinceStartupAsDouble();
        frameRan = Engine::Time::frameCount();
        queuedByThen = queuedRan;
    });
    // The two runs bracket the due time: at 1.9 s `ranAt` must still hold its -1, and by 2.1 s the
    // task must have run. The tolerance is one and a half frames, 0.025 s.
    RunSeconds(1.9);
    EXPECT_LT(ranAt, 0);
    RunSeconds(0.2);
    EXPECT_NEAR(ranAt, 2.0, 1.5 / 60);
    EXPECT_EQ(queuedByThen, frameRan);  // the queue went on, one per frame, beside it
    EXPECT_LT(Engine::Time::time(), 0.001f);
}

TEST_F(MainThreadQueueTest, ScheduleWithoutAHostDropsTheTask) {
    bool ran = false;
    // A delay of zero would be due at once, so five idle frames show that the task was dropped.
    // Unlike Enqueue, Schedule does not create the host.
    MainThreadQueue::Schedule(0.0f, [&ran] { ran = true; });
    Frames(5);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Engine::GameObject::Find("MainThreadQueue"), nullptr);
}

TEST_F(MainThreadQueueTest, ASecondHostRemovesOnlyItsComponent) {
    MainThreadQueue* first = MainThreadQueue::Instance();
    Engine::GameObject* other = Engine::GameObject::Create("Other");
    other->AddComponent<MainThreadQueue>();
    Frames(1);
    EXPECT_EQ(MainThreadQueue::Instance(), first);
    EXPECT_EQ(other->GetComponent<MainThreadQueue>(), nullptr);
    EXPECT_TRUE(Engine::Object::IsAlive(other));
    EXPECT_EQ(exits, 0);  // the duplicate going is not the application exiting
}

TEST_F(MainThreadQueueTest, QuittingRaisesApplicationExitingOnce) {
    MainThreadQueue* host = MainThreadQueue::Instance();
    Frames(1);
    runtime->NotifyQuit();
    EXPECT_TRUE(host->quitCalled());
    // Destroying the host after the quit notice is a second occasion to report the exit, yet the
    // count must stay at 1. `host` dangles from here on.
    runtime.reset();  // destroys the host as well
    EXPECT_EQ(exits, 1);
}

TEST_F(MainThreadQueueTest, WaitUntilDoneEndsWithinAFrameOfTheAction) {
    MainThreadQueue::Init();
    // Uses up frame 1, so the action queued next runs in frame 2.
    Frames(1);
    int ranInFrame = -1;
    ExecuteOnMainThread job([&ranInFrame] { ranInFrame = Engine::Time::frameCount(); });
    Engine::Task<void> wait = job.WaitUntilDone();
    Frames(2);
    ASSERT_EQ(ranInFrame, 2);
    // The action has already run, so the wait has only to notice it. It may take up to one frame
    // of 1/60 s on the engine clock; 1e-9 absorbs rounding.
    const double before = Engine::Clock::Instance().Now();
    wait.Wait();
    EXPECT_TRUE(wait.IsCompleted());
    EXPECT_FALSE(wait.IsFaulted());
    EXPECT_LT(Engine::Clock::Instance().Now() - before, 1.0 / 60 + 1e-9);
}

TEST_F(MainThreadQueueTest, WaitUntilDoneEndsWhenTheActionThrowsOrTheApplicationExits) {
    MainThreadQueue::Init();
    ExecuteOnMainThread throwing([] { throw std::runtime_error("action failed"); });
    Engine::Task<void> first = throwing.WaitUntilDone();
    Frames(2);
    first.Wait();
    EXPECT_TRUE(first.IsCompleted());

    MainThreadQueue::Enqueue([] {});  // keeps the next action waiting a frame
    ExecuteOnMainThread never([] {});
    Engine::Task<void> second = never.WaitUntilDone();
    // The quit comes before any frame has run, so the second action is still queued and nothing
    // but the exit can end the wait.
    runtime->NotifyQuit();
    second.Wait();
    EXPECT_TRUE(second.IsCompleted());
}

}  // namespace
