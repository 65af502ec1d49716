/*
 * Runs queued actions on the main thread, at most one per frame, and tells subscribers once when
 * the application exits. Enqueue fills a process-wide queue that the Update of a single live
 * component drains. Awake claims `instance`, and in a component that is not `instance` the later
 * callbacks do nothing. Exit handlers are kept outside the component in an atomic list, so they
 * can change from any thread and before a host exists.
 */
#include "framework/mainthreads/MainThreadQueue.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/events/EventSystem.h"
#include "framework/events/OtherGameEvents.h"

namespace Keltra::MainThreads {

namespace {

// Static set-up runs on the main thread, before main().
const std::thread::id mainThread = std::this_thread::get_id();

Engine::Handle<MainThreadQueue> instance;

using ExitHandlers = std::vector<std::pair<int, std::function<void()>>>;
// A published list is never altered: changes swap in a new copy, so a reader can walk its snapshot
// without a lock.
std::atomic<std::shared_ptr<const ExitHandlers>> exitHandlers{std::make_shared<const ExitHandlers>()};
// The first token handed out is 1, so removing token 0 matches no handler.
std::atomic<int> nextExitToken{0};

bool OnMainThread() {
    return std::this_thread::get_id() == mainThread && Engine::Runtime::Current();
}

}  // namespace

Engine::ConcurrentQueue<MainThreadQueue::Entry>& MainThreadQueue::Queue() {
    static Engine::ConcurrentQueue<Entry> queue;
    return queue;
}

// `instance` is not set here but in the component's Awake.
void MainThreadQueue::Init() {
    if (instance) return;
    Engine::GameObject* host = Engine::GameObject::Create("MainThreadQueue");
    host->AddComponent<MainThreadQueue>();
    Engine::Object::DontDestroyOnLoad(host);
}

MainThreadQueue* MainThreadQueue::Instance() {
    if (!instance) Init();
    return instance.Get();
}

void MainThreadQueue::Enqueue(Action action) {
    // -1 marks an entry from elsewhere than the main thread; it is below any frame count, so
    // Update may run it at once. Main-thread entries carry the current frame and wait for a later
    // one. Only the main thread creates the host, so a worker's action waits until one exists.
    Entry entry{std::move(action), -1};
    if (OnMainThread()) {
        Instance();
        entry.frame = Engine::Time::frameCount();
    }
    Queue().Enqueue(std::move(entry));
}

void MainThreadQueue::Schedule(float delay, Task task) {
    // Without a host the task is dropped, not kept for later.
    if (MainThreadQueue* host = instance.Get())
        host->StartRoutine(host->ScheduledRoutine(delay, std::move(task)));
}

// Both parameters are taken by value: the coroutine keeps them across the wait, after Schedule has
// returned.
Engine::Routine MainThreadQueue::ScheduledRoutine(float delay, Task task) {
    co_await Engine::WaitForSecondsRealtime(delay);
    task();
}

int MainThreadQueue::AddApplicationExiting(std::function<void()> handler) {
    const int token = ++nextExitToken;
    auto current = exitHandlers.load();
    std::shared_ptr<const ExitHandlers> next;
    // If another thread changed the list meanwhile, the exchange fails and reloads `current`, and
    // the copy is rebuilt from it, so neither change is lost. `handler` is copied, not moved,
    // because the loop may need it again.
    do {
        auto copy = std::make_shared<ExitHandlers>(*current);
        copy->emplace_back(token, handler);
        next = std::move(copy);
    } while (!exitHandlers.compare_exchange_weak(current, next));
    return token;
}

void MainThreadQueue::RemoveApplicationExiting(int token) {
    auto current = exitHandlers.load();
    std::shared_ptr<const ExitHandlers> next;
    do {
        auto copy = std::make_shared<ExitHandlers>(*current);
        std::erase_if(*copy, [token](const auto& h) { return h.first == token; });
        next = std::move(copy);
    } while (!exitHandlers.compare_exchange_weak(current, next));
}

bool MainThreadQueue::IsInstance() const {
    return instance.Get() == this;
}

void MainThreadQueue::Awake() {
    if (instance && !IsInstance()) {
        // Only the component goes; its object is someone else's.
        Engine::Object::Destroy(this);
        return;
    }
    instance = this;
}

void MainThreadQueue::Update() {
    TOLVARAN_PROFILE_SCOPE("streaming.queue");
    if (!IsInstance()) return;
    const int frame = Engine::Time::frameCount();
    Entry entry;
    if (held_) {
        entry = std::move(*held_);
        held_.reset();
    } else {
        if (!Queue().TryDequeue(entry)) return;
        // An entry queued in frame 10 before this Update is held and runs in frame 11; one queued
        // after it is taken in frame 11 and runs directly. Holding it aside keeps the order, since
        // nothing else is dequeued until it has run.
        if (entry.frame >= frame) {
            held_ = std::move(entry);
            return;
        }
    }
    try {
        entry.action();
    } catch (...) {
    }
}

void MainThreadQueue::OnApplicationPause(bool paused) {
    if (IsInstance())
        Events::EventSystem::CallEvent(OtherGameEvents::ApplicationPauseStateChanged,
                                       Events::EventArgs<bool>(paused));
}

void MainThreadQueue::OnApplicationQuit() {
    if (IsInstance()) ExitEvent();
}

void MainThreadQueue::OnDestroy() {
    if (!IsInstance()) return;
    // Handlers run before the queue is emptied, so whoever waits for an action that will now never
    // run is released.
    ExitEvent();
    // What is still queued belonged to this run of the game.
    Queue().Clear();
}

void MainThreadQueue::ExitEvent() {
    if (quitCalled_) return;
    // Quit and destroy both lead here. The flag is set before the handlers run, so they are not
    // started a second time.
    quitCalled_ = true;
    // Walking a snapshot lets a handler remove itself or others; one removed during the walk may
    // still be called.
    auto handlers = exitHandlers.load();
    for (const auto& [token, handler] : *handlers) {
        try {
            handler();
        } catch (...) {
        }
    }
}

}  // namespace Keltra::MainThreads
