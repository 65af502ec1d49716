/*
 * Builds, drives and tears down a game world, and answers the static Time and Application calls
 * from the state kept there. A Tick turns a real delta into scaled game time in the world's
 * TimeState, then runs scene loads, input, fixed steps, updates, routines, UI, render and destroys
 * in that order. Runtimes nest: the constructor makes itself current and the destructor restores
 * the one before, so they must be destroyed in reverse order of creation.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tasks/Clock.h"

namespace Engine {

namespace {
Runtime* currentRuntime = nullptr;
constexpr float kSmallestScaledDelta = std::numeric_limits<float>::denorm_min();  // 1.4e-45
}  // namespace

Runtime::Runtime(RuntimeOptions options) : options_(options) {
    previous_ = currentRuntime;
    // Set before the world is built, so Current() already returns this runtime during World's
    // construction; world_ is still null until that finishes.
    currentRuntime = this;
    Clock& clock = Clock::Instance();
    clock.SetStepped(options_.steppedClock);
    clock.Reset();
    Random::InitState(options_.seed);
    world_ = std::make_unique<World>();
    // A runtime inside another shares its game; only a new outermost one starts the static state clean.
    if (!previous_) StaticResets::RunAll();
}

Runtime::~Runtime() {
    // Quit callbacks go first, while the objects and systems they may use still exist.
    NotifyQuit();
    world_->DestroyEverything();
    world_->routines.StopAll();
    // These are raw pointers into systems_, so they go before their owners do.
    systemOrder_.clear();
    // Systems go after the objects that use them, in reverse order of creation.
    while (!systemCreation_.empty()) {
        systems_.erase(systemCreation_.back());
        systemCreation_.pop_back();
    }
    world_.reset();
    // Restored last, so code run by the teardown above still finds this runtime through Current().
    currentRuntime = previous_;
}

Runtime* Runtime::Current() {
    return currentRuntime;
}

void Runtime::AddSystemInternal(std::type_index type, std::unique_ptr<EngineSystem> system) {
    // The raw pointer must be taken before the move below, which leaves `system` null.
    systemOrder_.push_back(system.get());
    systems_[type] = std::move(system);
    systemCreation_.push_back(type);
    // The stable sort keeps systems of equal order in the sequence they were added.
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                     [](EngineSystem* a, EngineSystem* b) { return a->SystemOrder() < b->SystemOrder(); });
}

void Runtime::NotifyQuit() {
    // An explicit call followed by the destructor still broadcasts only once.
    if (quitting_) return;
    quitting_ = true;
    world_->quitting = true;
    world_->BroadcastQuit();
}

void Runtime::Tick() {
    Tick(options_.frameDelta);
}

void Runtime::Tick(double realDelta) {
    TOLVARAN_PROFILE_FRAME();
    World& w = *world_;
    TimeState& t = w.time;
    Clock& clock = Clock::Instance();
    if (clock.IsStepped()) {
        // Workers due by now finish before the frame reads their results.
        TOLVARAN_PROFILE_SCOPE("frame.clock");
        // The clock moves before anything reads it, so t.realtime below already includes this
        // frame's delta.
        clock.Advance(realDelta);
        clock.SettleDueWorkers();
    }

    float unscaled = static_cast<float>(realDelta);
    // Only game time is clamped. With a real delta of 0.5, a maximum of 0.25 and a scale of 0.5,
    // deltaTime is 0.125 while unscaledDeltaTime stays 0.5.
    float clamped = std::min(unscaled, t.maximumDeltaTime);
    float dt = clamped * t.timeScale;
    // A zero or underflowing delta would otherwise reach game code as 0 and break divisions by it.
    // A scale of 0 still gives exactly 0.
    if (t.timeScale > 0.0f && dt < kSmallestScaledDelta) dt = kSmallestScaledDelta;
    t.unscaledDeltaTime = unscaled;
    t.deltaTime = dt;
    t.time += dt;
    t.unscaledTime += unscaled;
    t.realtime = clock.Now();
    t.frameCount++;
    clock.AdvanceGame(dt);

    // Each hook walks a snapshot: a system created inside a hook (the first renderer of an explosion spawned
    // by a collision, say) joins from the next hook on. Systems live until the runtime goes, so the pointers
    // stay valid.
    // The snapshot reuses one buffer, so a steady frame allocates nothing here.
    auto each = [this](auto&& call) {
        // The buffer holds one walk at a time, so a hook must not call Tick on this same runtime.
        tickSystems_.assign(systemOrder_.begin(), systemOrder_.end());
        for (EngineSystem* s : tickSystems_) call(s);
    };
    {
        TOLVARAN_PROFILE_SCOPE("frame.start");
        if (!frameStartHooks.empty()) {
            // Hooks run from a copy, so one that adds to or clears frameStartHooks does not
            // disturb this loop.
            tickHooks_ = frameStartHooks;
            for (auto& hook : tickHooks_) hook();
        }
        // Loads come before the system hooks, so systems see a newly activated scene in the same
        // frame.
        w.ProcessSceneLoads();
        each([](EngineSystem* s) { s->OnFrameStart(); });
        each([](EngineSystem* s) { s->OnInput(); });
        w.RunStarts();
    }

    // Fixed steps catch up with game time; at most enough for the maximum frame delta.
    t.fixedAccumulator += dt;
    // With a maximum delta of 0.25 and a fixed step of 0.1 this is ceil(2.5) = 3. A frame of 0.25
    // from an empty accumulator takes two steps and carries 0.05 over.
    const int maxSteps = std::max(1, static_cast<int>(std::ceil(t.maximumDeltaTime / t.fixedDeltaTime)));
    int steps = 0;
    while (t.fixedAccumulator >= t.fixedDeltaTime && steps < maxSteps) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
        t.inFixedStep = true;
        {
            TOLVARAN_PROFILE_SCOPE("physics.fixedUpdate");
            w.RunUpdates(1);
        }
        {
            TOLVARAN_PROFILE_SCOPE("physics.step");
            each([&t](EngineSystem* s) { s->OnFixedStep(t.fixedDeltaTime); });
        }
        {
            TOLVARAN_PROFILE_SCOPE("physics.routines");
            w.routines.RunFixed();
        }
        // Advanced after the step, so code inside it reads the time at which the step began.
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = false;
        w.RunStarts();
    }
    // Drops the backlog when the step limit was reached, so a slow stretch does not force extra
    // steps on later frames.
    if (steps == maxSteps && t.fixedAccumulator > t.fixedDeltaTime) t.fixedAccumulator = 0;

    {
        TOLVARAN_PROFILE_SCOPE("frame.update");
        w.RunStarts();
        w.RunUpdates(0);
    }
    {
        TOLVARAN_PROFILE_SCOPE("frame.routines");
        w.routines.RunNextFrame();
        w.routines.RunTimed(t.time, t.realtime);
        w.routines.RunPredicates();
    }
    {
        TOLVARAN_PROFILE_SCOPE("frame.lateUpdate");
        w.RunUpdates(2);
        w.routines.RunEndOfFrame();
    }
    {
        TOLVARAN_PROFILE_SCOPE("frame.ui");
        each([](EngineSystem* s) { s->OnUIPass(); });
    }
    {
        TOLVARAN_PROFILE_SCOPE("frame.render");
        each([](EngineSystem* s) { s->OnRender(); });
    }
    {
        TOLVARAN_PROFILE_SCOPE("frame.destroy");
        // Destroys wait until UI and render are done, and OnFrameEnd runs after them.
        w.ProcessDelayedDestroys();
        w.ProcessDestroys();
    }
    {
        TOLVARAN_PROFILE_SCOPE("frame.end");
        each([](EngineSystem* s) { s->OnFrameEnd(); });
    }
}

void Runtime::RunFrames(int frames) {
    // A quit requested during a frame lets that frame finish and stops before the next.
    for (int i = 0; i < frames && !quitRequested_; ++i) Tick();
}

bool Runtime::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Tick();
    }
    // Checks once more, so a condition met by the last frame counts. With maxFrames at 0 this is
    // the only check.
    return done();
}

// ---- Time ----

namespace {
TimeState& T() {
    return World::Current().time;
}
}  // namespace

float Time::deltaTime() {
    // The same call serves both kinds of update: inFixedStep, set by Tick around each fixed step,
    // picks the value.
    const TimeState& t = T();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() {
    const TimeState& t = T();
    return t.inFixedStep ? t.fixedDeltaTime : t.unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return T().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float s) {
    if (s > 0) T().fixedDeltaTime = s;
}
float Time::time() {
    // Narrowing costs precision in long sessions: past 131072 seconds neighbouring floats are 1/64
    // s apart, so timeAsDouble suits long spans better.
    return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time);
}
double Time::timeAsDouble() {
    return T().inFixedStep ? T().fixedTime : T().time;
}
float Time::unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
double Time::unscaledTimeAsDouble() {
    return T().unscaledTime;
}
float Time::fixedTime() {
    return static_cast<float>(T().fixedTime);
}
float Time::realtimeSinceStartup() {
    // Reads the clock at the moment of the call, unlike t.realtime, which Tick stores once per
    // frame.
    return static_cast<float>(Clock::Instance().Now());
}
double Time::realtimeSinceStartupAsDouble() {
    return Clock::Instance().Now();
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    T().timeScale = std::max(0.0f, scale);
}
int Time::frameCount() {
    return T().frameCount;
}
float Time::maximumDeltaTime() {
    return T().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float s) {
    if (s > 0) T().maximumDeltaTime = s;
}
bool Time::inFixedTimeStep() {
    return T().inFixedStep;
}

// ---- Application ----

bool Application::isQuitting() {
    // Turns true in NotifyQuit, not when Quit is called; a request alone only sets quitRequested_.
    return currentRuntime && currentRuntime->quitting_;
}
bool Application::isHeadless() {
    return !currentRuntime || currentRuntime->options_.headless;
}
bool Application::isFocused() {
    return World::Current().focused;
}
void Application::Quit(int exitCode) {
    if (currentRuntime) currentRuntime->RequestQuit(exitCode);
}
int Application::targetFrameRate() {
    return World::Current().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    World::Current().targetFrameRate = fps;
}
void Application::NotifyPause(bool paused) {
    World::Current().BroadcastPause(paused);
}
void Application::NotifyFocus(bool focused) {
    World::Current().BroadcastFocus(focused);
}

}  // namespace Engine
