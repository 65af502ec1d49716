// Where a frame's main-thread time goes: named scopes add their own time (their nested scopes' time left
// out) to per-frame totals, and named counters count events (rays cast, boxes overlapped) in the same
// frame. The runtime clears the totals at the start of every frame, so after a `Tick` they hold that frame.
//
// Names group by their first dot: "physics.step", "ai.walker" and "streaming.cells" add up to the physics,
// AI and streaming shares of the frame. Release builds compile the scopes and counters out.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace Engine {

class FrameProfiler {
public:
    static constexpr int kMaxNames = 64;

    // A stable id for a name, made on its first use; any thread may ask. Ids past kMaxNames share the last.
    static int ScopeId(const char* name);
    static int CounterId(const char* name);

    // Clears the calling thread's totals (the runtime calls it at the start of each frame).
    static void BeginFrame();

    // This frame's totals on the calling thread.
    static double Milliseconds(int scope);
    static uint64_t Calls(int scope);
    static uint64_t Count(int counter);
    // The summed time of every scope whose name starts with `prefix` ("ai." for the AI share).
    static double GroupMilliseconds(std::string_view prefix);
    // Scopes entered deeper than the stack holds are not timed; this says how many were skipped.
    static uint64_t SkippedScopes();

    static int ScopeNameCount();
    static const char* ScopeName(int scope);
    static int CounterNameCount();
    static const char* CounterName(int counter);

    static void Add(int counter, uint64_t n = 1);

    // Times the block it lives in on the calling thread. Never held across a routine's suspension.
    class Scope {
    public:
        explicit Scope(int id) { Enter(id); }
        ~Scope() { Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    static void Enter(int id);
    static void Leave();
};

}  // namespace Engine

#define TOLVARAN_PROFILE_JOIN2(a, b) a##b
#define TOLVARAN_PROFILE_JOIN(a, b) TOLVARAN_PROFILE_JOIN2(a, b)

#ifdef TOLVARAN_RELEASE
#define TOLVARAN_PROFILE_FRAME() ((void)0)
#define TOLVARAN_PROFILE_SCOPE(name) ((void)0)
#define TOLVARAN_PROFILE_COUNT(name, n) ((void)0)
#else
#define TOLVARAN_PROFILE_FRAME() ::Engine::FrameProfiler::BeginFrame()
// Times the rest of the enclosing block under `name` (a string literal).
#define TOLVARAN_PROFILE_SCOPE(name)                                    \
    static const int TOLVARAN_PROFILE_JOIN(profileScopeId_, __LINE__) = \
        ::Engine::FrameProfiler::ScopeId(name);                         \
    const ::Engine::FrameProfiler::Scope TOLVARAN_PROFILE_JOIN(         \
        profileScope_, __LINE__)(TOLVARAN_PROFILE_JOIN(profileScopeId_, __LINE__))
// Adds `n` to the counter `name` (a string literal) for this frame.
#define TOLVARAN_PROFILE_COUNT(name, n)                                                \
    do {                                                                               \
        static const int profileCounterId_ = ::Engine::FrameProfiler::CounterId(name); \
        ::Engine::FrameProfiler::Add(profileCounterId_, static_cast<uint64_t>(n));     \
    } while (false)
#endif
