#pragma once
#include <functional>
#include <optional>

#include "engine/core/Component.h"
#include "engine/tasks/ConcurrentQueue.h"

namespace Keltra::MainThreads {

// The one way back to the main thread. Workers, timer threads and outside callbacks enqueue actions; the host
// component runs one of them per frame, oldest first, so a burst of results never stalls a frame.
//
//     Engine::Tasks::Run([] { auto data = LoadFile(); MainThreadQueue::Enqueue([data] { Apply(data); }); });
//
// The host lives on a persistent object "MainThreadQueue" and also runs the routines of static managers that
// have no object of their own:
//
//     MainThreadQueue::Instance()->StartRoutine(SaveLoop());
//     MainThreadQueue::Schedule(2.0f, [] { Retry(); });   // real seconds: goes on while the game is paused
class MainThreadQueue : public Engine::Behaviour {
public:
    using Action = std::function<void()>;
    using Task = std::function<void()>;

    // Creates the host (a persistent object named "MainThreadQueue") when there is none. Main thread.
    static void Init();
    // The host, created first when there is none. Main thread.
    static MainThreadQueue* Instance();
    // Any thread. An action enqueued during a frame runs in a later frame; one that throws is discarded.
    static void Enqueue(Action action);
    // Runs `task` on the main thread after `delay` seconds of real time, outside the one-per-frame rule.
    // Without a host the task is dropped.
    static void Schedule(float delay, Task task);

    // Raised once when the application quits or the host is destroyed. Subscribing is safe from any thread.
    static int AddApplicationExiting(std::function<void()> handler);
    static void RemoveApplicationExiting(int token);

    bool quitCalled() const { return quitCalled_; }
    const char* TypeName() const override { return "MainThreadQueue"; }

    void Awake() override;
    void Update() override;
    // Tells the game through "ApplicationPauseStateChanged" (EventArgs<bool>, true when pausing).
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    struct Entry {
        Action action;
        // Frame in which the main thread enqueued it; -1 from other threads.
        int frame = -1;
    };
    static Engine::ConcurrentQueue<Entry>& Queue();
    bool IsInstance() const;
    void ExitEvent();
    Engine::Routine ScheduledRoutine(float delay, Task task);

    bool quitCalled_ = false;
    // Taken from the queue in the frame it was enqueued; it runs next frame.
    std::optional<Entry> held_;
};

}  // namespace Keltra::MainThreads
