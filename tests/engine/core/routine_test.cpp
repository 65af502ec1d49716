/*
 * Checks how coroutine routines start, wait, nest and stop on a host behaviour, and how their
 * waits relate to scaled and real time. A routine runs up to its first wait inside StartRoutine
 * and is resumed by later frames, so the expected counts are one more than the frames run. The
 * host's routines report through its log or through pointers to a test's local variables. The last
 * tests change the time scale and use the host's fixed step count as a measure of game time.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

class Host : public Behaviour {
public:
    std::vector<std::string> log;
    int fixedSteps = 0;
    void FixedUpdate() override { ++fixedSteps; }

    Routine Steps() {
        log.push_back("first");
        co_await NextFrame();
        log.push_back("second");
        co_await WaitForSeconds(1.0);
        log.push_back("after 1s");
    }
    Routine Child(int n) {
        log.push_back("child " + std::to_string(n));
        // With n at zero there is no wait at all, so the routine ends within its first step. With
        // n above zero it ends one frame later.
        if (n > 0) co_await NextFrame();
        log.push_back("child done " + std::to_string(n));
    }
    Routine Parent() {
        co_await Child(0);  // finishes in its first step: the parent goes straight on
        log.push_back("parent mid");
        co_await Child(1);
        log.push_back("parent done");
    }
    Routine GameWait(double s, bool* done) {
        // Follows game time, which the time scale slows, while the realtime version below keeps
        // going.
        co_await WaitForSeconds(s);
        *done = true;
    }
    Routine RealWait(double s, bool* done) {
        co_await WaitForSecondsRealtime(s);
        *done = true;
    }
    Routine Forever(int* ticks) {
        for (;;) {
            // Counts before waiting, so the first tick falls inside StartRoutine and each later
            // frame adds one.
            ++*ticks;
            co_await NextFrame();
        }
    }
    Routine Until(bool* flag, bool* done) {
        // The lambda keeps the pointer and not the value, so the test can change the flag while
        // the routine waits.
        co_await WaitUntil([flag] { return *flag; });
        *done = true;
    }
    Routine ZeroWaits(int* count) {
        for (;;) {
            ++*count;
            // A wait of zero must still give up the frame. If it went straight on, this loop would
            // never return.
            co_await WaitForSeconds(0);
        }
    }
    Routine StopsItself() {
        log.push_back("before");
        // The routine is still executing when it stops itself. It runs on to the next co_await and
        // is never resumed from there.
        StopAllRoutines();
        co_await NextFrame();
        log.push_back("never");
    }
};

class Routines : public TestSupport::RuntimeTest {
protected:
    Host* host = nullptr;
    void SetUp() override {
        RuntimeTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
};

}  // namespace

TEST_F(Routines, FirstStepRunsInsideStartRoutine) {
    host->StartRoutine(host->Steps());
    ASSERT_EQ(host->log, (std::vector<std::string>{"first"}));
    Frames(1);
    EXPECT_EQ(host->log.back(), "second");
    // The one second wait began in the frame above. After 0.9 s it is still pending and the log
    // holds two entries; another 0.2 s takes it to 1.1 s and past the end.
    RunSeconds(0.9);
    EXPECT_EQ(host->log.size(), 2u);
    RunSeconds(0.2);
    EXPECT_EQ(host->log.back(), "after 1s");
}

TEST_F(Routines, NestedRoutinesResumeTheirCaller) {
    host->StartRoutine(host->Parent());
    // All of this happens inside StartRoutine: the first child ends at once, and the parent goes
    // on until the second child waits.
    EXPECT_EQ(host->log, (std::vector<std::string>{"child 0", "child done 0", "parent mid", "child 1"}));
    Frames(1);
    // When the child ends, its caller resumes in the same frame, so one frame is enough for both.
    EXPECT_EQ(host->log.back(), "parent done");
}

TEST_F(Routines, DeactivatingTheHostStopsItsRoutines) {
    int ticks = 0;
    host->StartRoutine(host->Forever(&ticks));
    Frames(3);
    // One tick from the start and three from the frames.
    EXPECT_EQ(ticks, 4);
    host->gameObject()->SetActive(false);
    Frames(3);
    EXPECT_EQ(ticks, 4);
    host->gameObject()->SetActive(true);
    Frames(3);
    EXPECT_EQ(ticks, 4);  // reactivation does not restart them
}

TEST_F(Routines, DisablingTheBehaviourKeepsItsRoutinesRunning) {
    int ticks = 0;
    host->StartRoutine(host->Forever(&ticks));
    host->SetEnabled(false);
    Frames(2);
    // Disabling stops the behaviour's own updates but not its routines: one tick at the start and
    // two from the frames. Only deactivating the object ends them, as the test above shows.
    EXPECT_EQ(ticks, 3);
}

TEST_F(Routines, DestroyingTheHostEndsRoutinesAndStopWorks) {
    int a = 0, b = 0;
    RoutineId id = host->StartRoutine(host->Forever(&a));
    host->StartRoutine(host->Forever(&b));
    host->StopRoutine(id);
    Frames(1);
    // The stopped routine keeps the single tick from its start, while the other has gained one
    // from the frame.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Destruction waits for the end of the next frame, so the second routine ticks once more, from
    // 2 to 3, and then no more.
    Object::Destroy(host->gameObject());
    EXPECT_EQ(b, 2);
    Frames(3);
    EXPECT_EQ(b, 3);  // the host works until the end of the frame it was destroyed in
}

TEST_F(Routines, ARoutineCanStopItself) {
    host->StartRoutine(host->StopsItself());
    Frames(2);
    EXPECT_EQ(host->log, (std::vector<std::string>{"before"}));
}

TEST_F(Routines, ZeroSecondWaitsYieldOncePerFrame) {
    int count = 0;
    host->StartRoutine(host->ZeroWaits(&count));
    Frames(5);
    EXPECT_EQ(count, 6);
}

TEST_F(Routines, PredicateWaitsResumeWhenTrue) {
    bool flag = false, done = false;
    host->StartRoutine(host->Until(&flag, &done));
    Frames(3);
    EXPECT_FALSE(done);
    flag = true;
    Frames(1);
    EXPECT_TRUE(done);
}

TEST_F(Routines, PausedTimeScaleStopsGameTimeButNotRealTime) {
    // The smallest positive float: the scale is not zero, yet game time hardly moves.
    const float paused = std::numeric_limits<float>::denorm_min();
    Time::SetTimeScale(paused);
    EXPECT_EQ(Time::timeScale(), paused);
    bool game = false, real = false;
    host->StartRoutine(host->GameWait(0.5, &game));
    host->StartRoutine(host->RealWait(0.5, &real));
    int before = host->fixedSteps;
    // Two seconds are well past both half second waits, so the only reason for the game wait to be
    // pending is the scale.
    RunSeconds(2);
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    EXPECT_EQ(host->fixedSteps, before);
    EXPECT_GT(Time::deltaTime(), 0.0f);  // never zero while the scale is above zero
    EXPECT_GT(Time::unscaledDeltaTime(), 0.01f);

    Time::SetTimeScale(1);
    RunSeconds(0.6);
    EXPECT_TRUE(game);
    // At 0.02 s a step, 0.6 s makes about 30 steps, so more than 25 leaves room for rounding.
    EXPECT_GT(host->fixedSteps, before + 25);
}

TEST_F(Routines, FixedStepsFollowGameTime) {
    Frames(60);  // one second at 60 frames per second: fifty steps of 0.02
    // One step either way is allowed, because the last step may fall just before or after the end
    // of the run.
    EXPECT_NEAR(host->fixedSteps, 50, 1);
    Time::SetTimeScale(0.5f);
    int before = host->fixedSteps;
    Frames(60);
    // At half speed the same 60 frames hold half a second of game time, which is 25 steps of 0.02
    // s.
    EXPECT_NEAR(host->fixedSteps - before, 25, 1);
}
