#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace Engine {

class Behaviour;
class AsyncOperation;

using RoutineId = uint64_t;

// A routine is a C++20 coroutine hosted by a Behaviour. Its first step runs synchronously inside
// StartRoutine. Inside a routine: co_await NextFrame(), WaitForSeconds(s), WaitForSecondsRealtime(s),
// WaitUntil(pred), WaitWhile(pred), WaitForFixedUpdate(), WaitForEndOfFrame(), an AsyncOperation, or another
// Routine (run nested).
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineId id = 0;
        std::exception_ptr error;
        // Frames come from a pool of size classes: a walker switching modes starts a routine without
        // going to the heap once the pool holds a frame of that size.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // co_await another routine: runs it nested on the same host; the caller resumes when it finishes.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(std::coroutine_handle<promise_type> parent);
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter{Release()}; }

private:
    Handle handle_;
};

enum class WaitKind { None, NextFrame, GameTime, RealTime, Predicate, FixedUpdate, EndOfFrame, Child };

namespace detail {
// Registers the suspended routine `h` with the scheduler under the given wait.
void SuspendRoutine(std::coroutine_handle<Routine::promise_type> h, WaitKind kind, double seconds,
                    std::function<bool()> predicate);
}  // namespace detail

template <WaitKind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        detail::SuspendRoutine(h, K, 0, {});
    }
    void await_resume() const noexcept {}
};

inline SimpleWait<WaitKind::NextFrame> NextFrame() {
    return {};
}
inline SimpleWait<WaitKind::FixedUpdate> WaitForFixedUpdate() {
    return {};
}
inline SimpleWait<WaitKind::EndOfFrame> WaitForEndOfFrame() {
    return {};
}

struct TimedWait {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        detail::SuspendRoutine(h, kind, seconds, {});
    }
    void await_resume() const noexcept {}
};
// Game time: stops while the game is paused.
inline TimedWait WaitForSeconds(double s) {
    return {WaitKind::GameTime, s};
}
// Real time: goes on while the game is paused.
inline TimedWait WaitForSecondsRealtime(double s) {
    return {WaitKind::RealTime, s};
}

struct PredicateWait {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        // Already asked once in await_ready: the scheduler takes it over without a copy.
        detail::SuspendRoutine(h, WaitKind::Predicate, 0, std::move(predicate));
    }
    void await_resume() const noexcept {}
};
inline PredicateWait WaitUntil(std::function<bool()> p) {
    return {std::move(p)};
}
inline PredicateWait WaitWhile(std::function<bool()> p) {
    return {[p = std::move(p)] { return !p(); }};
}

}  // namespace Engine
