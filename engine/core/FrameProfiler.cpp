/*
 * Keeps time per named scope and event counts per named counter, separately for each thread. Names
 * become small ids through two shared tables, and the ids index fixed arrays in a thread-local
 * frame. Enter and Leave work on a stack in that frame: entering pauses the outer scope and
 * leaving resumes it, so the two must be paired on one thread. The queries read the calling
 * thread's totals only.
 */
#include "engine/core/FrameProfiler.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace Engine {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMaxDepth = 32;

// The names are shared by every thread; each is written once, before its id is handed out.
struct Names {
    std::mutex mutex;
    std::array<const char*, FrameProfiler::kMaxNames> names{};
    std::atomic<int> count{0};

    // Compares text, not addresses, so one name used at two call sites gets one id. The pointer is
    // stored without copying the characters, so the string must live as long as the table, as a
    // literal does.
    int IdOf(const char* name) {
        std::lock_guard lock(mutex);
        const int n = count.load();
        for (int i = 0; i < n; ++i)
            if (std::strcmp(names[static_cast<size_t>(i)], name) == 0) return i;
        // With 64 names held, a new one gets id 63, and its figures add to those of the name
        // already there.
        if (n == FrameProfiler::kMaxNames) return n - 1;
        names[static_cast<size_t>(n)] = name;
        // The count rises only after the name is stored, because At reads without the lock and
        // trusts every id below the count.
        count.store(n + 1);
        return n;
    }
    const char* At(int id) const {
        return id >= 0 && id < count.load() ? names[static_cast<size_t>(id)] : "";
    }
};

Names& ScopeNames() {
    static Names names;
    return names;
}
Names& CounterNames() {
    static Names names;
    return names;
}

// One thread's frame: its open scopes and its totals.
struct ThreadFrame {
    struct Open {
        int id;
        Clock::time_point since;
    };
    std::array<Open, kMaxDepth> stack{};
    int depth = 0;
    // Scopes past the stack's depth: entered and left without timing.
    int overflow = 0;
    uint64_t skipped = 0;
    std::array<Clock::duration, FrameProfiler::kMaxNames> time{};
    std::array<uint64_t, FrameProfiler::kMaxNames> calls{};
    std::array<uint64_t, FrameProfiler::kMaxNames> counts{};
};

ThreadFrame& Frame() {
    static thread_local ThreadFrame frame;
    return frame;
}

bool Valid(int id) {
    return id >= 0 && id < FrameProfiler::kMaxNames;
}

}  // namespace

int FrameProfiler::ScopeId(const char* name) {
    return ScopeNames().IdOf(name);
}
int FrameProfiler::CounterId(const char* name) {
    return CounterNames().IdOf(name);
}

// The stack depth and overflow are kept, because scopes open across this call still have their
// Leave to come.
void FrameProfiler::BeginFrame() {
    ThreadFrame& f = Frame();
    f.time.fill(Clock::duration::zero());
    f.calls.fill(0);
    f.counts.fill(0);
    f.skipped = 0;
    // Scopes still open (a frame begun inside one) start counting from now.
    const Clock::time_point now = Clock::now();
    for (int i = 0; i < f.depth; ++i) f.stack[static_cast<size_t>(i)].since = now;
}

void FrameProfiler::Enter(int id) {
    ThreadFrame& f = Frame();
    // With 32 scopes open, a 33rd only raises overflow, and its Leave lowers it again without
    // touching the stack. The skipped total stays raised until the next frame begins.
    if (f.depth == kMaxDepth || !Valid(id)) {
        ++f.overflow;
        ++f.skipped;
        return;
    }
    const Clock::time_point now = Clock::now();
    if (f.depth > 0) {
        ThreadFrame::Open& outer = f.stack[static_cast<size_t>(f.depth - 1)];
        // Banks the outer scope's time so far. If A runs from 0 to 6 ms with B inside it from 2 to
        // 5, A gets 2 here and 1 at its own Leave, and B gets 3.
        f.time[static_cast<size_t>(outer.id)] += now - outer.since;
    }
    f.stack[static_cast<size_t>(f.depth++)] = {id, now};
    ++f.calls[static_cast<size_t>(id)];
}

void FrameProfiler::Leave() {
    ThreadFrame& f = Frame();
    if (f.overflow > 0) {
        --f.overflow;
        return;
    }
    if (f.depth == 0) return;
    const Clock::time_point now = Clock::now();
    const ThreadFrame::Open& open = f.stack[static_cast<size_t>(--f.depth)];
    f.time[static_cast<size_t>(open.id)] += now - open.since;
    // The outer scope's own time goes on from here.
    if (f.depth > 0) f.stack[static_cast<size_t>(f.depth - 1)].since = now;
}

void FrameProfiler::Add(int counter, uint64_t n) {
    if (Valid(counter)) Frame().counts[static_cast<size_t>(counter)] += n;
}

double FrameProfiler::Milliseconds(int scope) {
    if (!Valid(scope)) return 0.0;
    return std::chrono::duration<double, std::milli>(Frame().time[static_cast<size_t>(scope)]).count();
}
uint64_t FrameProfiler::Calls(int scope) {
    return Valid(scope) ? Frame().calls[static_cast<size_t>(scope)] : 0;
}
uint64_t FrameProfiler::Count(int counter) {
    return Valid(counter) ? Frame().counts[static_cast<size_t>(counter)] : 0;
}
uint64_t FrameProfiler::SkippedScopes() {
    return Frame().skipped;
}

// Nested scopes under one prefix are not counted twice, since each holds only its own time. Names
// come from every thread but times from this one, so a scope that never ran here adds zero. An
// empty prefix matches every scope.
double FrameProfiler::GroupMilliseconds(std::string_view prefix) {
    double total = 0.0;
    const int n = ScopeNameCount();
    for (int i = 0; i < n; ++i)
        if (std::string_view(ScopeName(i)).starts_with(prefix)) total += Milliseconds(i);
    return total;
}

int FrameProfiler::ScopeNameCount() {
    return ScopeNames().count.load();
}
const char* FrameProfiler::ScopeName(int scope) {
    return ScopeNames().At(scope);
}
int FrameProfiler::CounterNameCount() {
    return CounterNames().count.load();
}
const char* FrameProfiler::CounterName(int counter) {
    return CounterNames().At(counter);
}

}  // namespace Engine
