#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    World::Current().routines.OnFinished(h);
}

bool Routine::NestedAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
    auto& s = World::Current().routines;
    return s.StartNested(parent, child);
}

void detail::SuspendRoutine(std::coroutine_handle<Routine::promise_type> h, WaitKind kind, double seconds,
                            std::function<bool()> predicate) {
    World::Current().routines.Suspend(h, kind, seconds, std::move(predicate));
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineId RoutineScheduler::Start(Behaviour* host, H handle, RoutineId parent) {
    RoutineId id = ++nextId_;
    Record& r = records_[id];
    r.handle = handle;
    r.host = host->Id();
    r.hostPtr = host;
    r.parent = parent;
    handle.promise().id = id;
    host->routines_.push_back(id);
    Resume(id);
    return id;
}

bool RoutineScheduler::StartNested(H parent, H child) {
    RoutineId pid = parent.promise().id;
    auto it = records_.find(pid);
    if (it == records_.end()) {
        child.destroy();
        return false;
    }
    RoutineId cid = Start(it->second.hostPtr, child, pid);
    if (!IsRunning(cid)) return false;  // finished in its first step: the caller goes straight on
    auto pit = records_.find(pid);
    if (pit == records_.end()) return true;
    pit->second.kind = WaitKind::Child;
    pit->second.child = cid;
    pit->second.waitSeq = ++seq_;
    return true;
}

void RoutineScheduler::Suspend(H h, WaitKind kind, double seconds, std::function<bool()> predicate) {
    RoutineId id = h.promise().id;
    auto it = records_.find(id);
    if (it == records_.end()) return;
    Record& r = it->second;
    r.kind = kind;
    r.waitSeq = ++seq_;
    const TimeState& t = World::Current().time;
    switch (kind) {
        case WaitKind::NextFrame:
            nextFrame_.push_back({id, r.waitSeq});
            break;
        case WaitKind::FixedUpdate:
            fixed_.push_back({id, r.waitSeq});
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back({id, r.waitSeq});
            break;
        case WaitKind::GameTime:
            gameTimed_.push({t.time + seconds, r.waitSeq, id, r.waitSeq});
            break;
        case WaitKind::RealTime:
            realTimed_.push({t.realtime + seconds, r.waitSeq, id, r.waitSeq});
            break;
        case WaitKind::Predicate:
            r.predicate = std::move(predicate);
            predicates_.push_back({id, r.waitSeq});
            break;
        default:
            break;
    }
}

void RoutineScheduler::OnFinished(H h) {
    RoutineId id = h.promise().id;
    auto it = records_.find(id);
    if (it == records_.end()) return;
    it->second.finished = true;
}

void RoutineScheduler::Resume(RoutineId id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    it->second.kind = WaitKind::None;
    it->second.running = true;
    RoutineId prev = currentId;
    currentId = id;
    it->second.handle.resume();
    currentId = prev;
    it = records_.find(id);
    if (it == records_.end()) return;
    Record& r = it->second;
    r.running = false;
    if (r.finished) {
        if (auto err = r.handle.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                EngineLog::Error(std::string("Exception in routine: ") + e.what());
            } catch (...) {
                EngineLog::Error("Exception in routine");
            }
        }
        RoutineId parent = r.parent;
        Destroy(id);
        auto pit = records_.find(parent);
        if (parent && pit != records_.end() && pit->second.kind == WaitKind::Child &&
            pit->second.child == id) {
            pit->second.child = 0;
            Resume(parent);
        }
        return;
    }
    if (r.stopRequested) Destroy(id);
}

void RoutineScheduler::Stop(RoutineId id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    if (it->second.running) {
        it->second.stopRequested = true;
        return;
    }
    Destroy(id);
}

void RoutineScheduler::Destroy(RoutineId id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    Record r = std::move(it->second);
    records_.erase(it);
    if (Object::IsAlive(r.host)) {
        auto& v = r.hostPtr->routines_;
        v.erase(std::remove(v.begin(), v.end(), id), v.end());
    }
    if (r.child) Stop(r.child);
    r.handle.destroy();
}

void RoutineScheduler::StopAll() {
    while (!records_.empty()) {
        auto it = records_.begin();
        RoutineId id = it->first;
        it->second.running = false;
        Destroy(id);
    }
    nextFrame_.clear();
    fixed_.clear();
    endOfFrame_.clear();
    predicates_.clear();
    gameTimed_ = {};
    realTimed_ = {};
}

bool RoutineScheduler::Valid(RoutineId id, uint64_t waitSeq, WaitKind kind) {
    auto it = records_.find(id);
    if (it == records_.end()) return false;
    const Record& r = it->second;
    return r.waitSeq == waitSeq && r.kind == kind && !r.stopRequested && Object::IsAlive(r.host);
}

void RoutineScheduler::ResumeList(std::vector<std::pair<RoutineId, uint64_t>>& list, WaitKind kind) {
    if (list.empty()) return;
    std::vector<std::pair<RoutineId, uint64_t>> due;
    due.swap(list);
    for (auto& [id, seq] : due)
        if (Valid(id, seq, kind)) Resume(id);
}

void RoutineScheduler::RunNextFrame() {
    ResumeList(nextFrame_, WaitKind::NextFrame);
}
void RoutineScheduler::RunFixed() {
    ResumeList(fixed_, WaitKind::FixedUpdate);
}
void RoutineScheduler::RunEndOfFrame() {
    ResumeList(endOfFrame_, WaitKind::EndOfFrame);
}

void RoutineScheduler::RunTimed(double gameTime, double realTime) {
    // Waits started during this pass wait for a later frame, even a zero-second one.
    const uint64_t limit = seq_;
    auto run = [&](auto& heap, double now, WaitKind kind) {
        std::vector<Timed> later;
        while (!heap.empty() && heap.top().deadline <= now) {
            Timed t = heap.top();
            heap.pop();
            if (t.waitSeq > limit) {
                later.push_back(t);
                continue;
            }
            if (Valid(t.id, t.waitSeq, kind)) Resume(t.id);
        }
        for (auto& t : later) heap.push(t);
    };
    run(gameTimed_, gameTime, WaitKind::GameTime);
    run(realTimed_, realTime, WaitKind::RealTime);
}

void RoutineScheduler::RunPredicates() {
    if (predicates_.empty()) return;
    std::vector<std::pair<RoutineId, uint64_t>> list;
    list.swap(predicates_);
    std::vector<std::pair<RoutineId, uint64_t>> keep;
    for (auto& [id, seq] : list) {
        if (!Valid(id, seq, WaitKind::Predicate)) continue;
        bool ready = false;
        try {
            ready = records_[id].predicate();
        } catch (const std::exception& e) {
            EngineLog::Error(std::string("Exception in routine wait: ") + e.what());
            Stop(id);
            continue;
        }
        if (ready)
            Resume(id);
        else
            keep.push_back({id, seq});
    }
    // Waits added while resuming go after the ones still waiting, in order.
    keep.insert(keep.end(), predicates_.begin(), predicates_.end());
    predicates_.swap(keep);
}

}  // namespace Engine
