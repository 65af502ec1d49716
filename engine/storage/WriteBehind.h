#pragma once
#include <functional>

namespace Engine {

// One thread of its own that runs file writes in the order they were handed over. It is not a pool worker,
// so a stepped frame never waits for it: the frame would otherwise sit out every save's trip to the device
// (open, write, rename behind the journal), milliseconds on a busy disk. Writes run in order, so the last
// one handed over for a file is the one it ends with.
class WriteBehind {
public:
    // Queues write; an exception it throws is dropped (writers report their own failures).
    static void Post(std::function<void()> write);
    // Blocks until every write handed over before the call has run. Returns at once on the writing thread.
    static void Drain();
    static bool IsWriterThread();
    // Off, Post runs the write at once on the calling thread, as saves did before (benchmarks compare both).
    static void SetEnabled(bool enabled);
};

}  // namespace Engine
