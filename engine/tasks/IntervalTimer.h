#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {

class CancellationToken;

// Calls a callback on a pool thread once per interval of real time, counted from Start on a fixed
// schedule: a late wake-up (or a long stepped frame) catches up with every interval that passed, so a
// 250 ms timer fires 4 times over one second however the second is sliced. Not auto-resetting, it fires
// once and stops. The callback must not touch engine objects; it hands its work to the main thread.
class IntervalTimer {
public:
    IntervalTimer(double intervalMs, std::function<void()> callback);
    ~IntervalTimer();

    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    // A new interval on a running timer restarts its count from now. Throws for an interval that is not
    // a positive number.
    void SetInterval(double ms);
    double Interval() const;
    void SetAutoReset(bool autoReset);
    bool AutoReset() const;

    void Start();
    void Stop();
    // Stops for good and waits for a callback in progress to return (unless called from that callback).
    // Idempotent; Start does nothing afterwards.
    void Dispose();
    bool IsRunning() const;

private:
    struct State;

    static void StartLocked(const std::shared_ptr<State>& state);
    static void Loop(const std::shared_ptr<State>& state, std::uint64_t generation,
                     const CancellationToken& token, std::int64_t origin, std::int64_t interval);

    std::shared_ptr<State> state;
};

}  // namespace Engine
