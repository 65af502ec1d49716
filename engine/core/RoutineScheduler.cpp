/*
 * Runs coroutines for their host Behaviours: each has a record, found by id, with its handle, its
 * host and what it waits for. Start makes the record and runs the first step; awaiting a wait then
 * lands in Suspend, which files an entry in the queue for that kind. The Run methods go through
 * those queues and call Resume for entries that still pass Valid. Resume also cleans up after a
 * routine that ended or was stopped, and wakes a parent waiting on it. A step can start or stop
 * other routines, so records are looked up again afterwards.
 */
#include <algorithm>
#include <new>

#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

// Routine frames by size class. A freed frame keeps the link to the next free one in its first bytes.
// Sanitizer builds go to the heap every time, so a frame used after its routine ended is still caught.
constexpr std::size_t kFrameClass = 64;
// With 64-byte classes the largest pooled frame is 32 * 64 = 2048 bytes; bigger ones go straight
// to the heap.
constexpr std::size_t kFrameClasses = 32;

struct FreeFrame {
    FreeFrame* next;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif

// The lists are per thread, so they need no lock. A frame joins the list of the thread that frees
// it.
FreeFrame*& FreeFrames(std::size_t sizeClass) {
    static thread_local FreeFrame* heads[kFrameClasses] = {};
    return heads[sizeClass];
}

// Rounds up to a class index: 1 to 64 bytes give 0, 65 gives 1, and 130 gives (130 + 63) / 64 - 1
// = 2, a block of 192 bytes.
std::size_t FrameClassOf(std::size_t size) {
    return (size + kFrameClass - 1) / kFrameClass - 1;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t sizeClass = FrameClassOf(size);
    if (!kPoolFrames || sizeClass >= kFrameClasses) return ::operator new(size);
    FreeFrame*& head = FreeFrames(sizeClass);
    if (FreeFrame* frame = head) {
        head = frame->next;
        return frame;
    }
    // Allocates the full size of the class, not just `size`, so that the block can later serve any
    // frame of the same class.
    return ::operator new((sizeClass + 1) * kFrameClass);
}

// The size must be the one given to operator new, because it alone decides whether the frame is
// pooled and on which list. Pooled frames stay on their list for reuse and don't go back to the
// heap.
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t sizeClass = FrameClassOf(size);
    if (!kPoolFrames || sizeClass >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& head = FreeFrames(sizeClass);
    head = new (frame) FreeFrame{head};
}

// Only marks the routine as finished. The frame stays suspended at its end, so Resume can still
// read the promise's error before destroying it.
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
    Record* record = nullptr;
    if (!spareRecords_.empty()) {
        auto node = std::move(spareRecords_.back());
        spareRecords_.pop_back();
        node.key() = id;
        // Wipes what the previous routine left in the recycled node; a stale finished or
        // stopRequested flag would end the new one after its first step.
        node.mapped() = Record{};
        record = &records_.insert(std::move(node)).position->second;
    } else {
        record = &records_[id];
    }
    Record& r = *record;
    r.handle = handle;
    r.host = host->Id();
    r.hostPtr = host;
    r.parent = parent;
    handle.promise().id = id;
    host->routines_.push_back(id);
    // The record and the promise's id must be complete by now: the first step runs inside this
    // call, and Suspend finds the record through that id. The routine may already be over when
    // Start returns its id.
    Resume(id);
    return id;
}

// The return value goes to the coroutine machinery: true keeps the parent suspended, false lets it
// go straight on. During the child's first step the parent's kind is still None, so a child that
// finishes at once doesn't make Resume wake the parent a second time.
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
    // A fresh number for each wait. Queue entries carry a copy, so an entry left over from an
    // earlier wait no longer matches and is skipped.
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
            // The deadline is fixed on suspending: at time 10, a wait of 2.5 seconds is due in the
            // first pass whose game time is at least 12.5.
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
    TOLVARAN_PROFILE_COUNT("routinesResumed", 1);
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
        // An exception ends only the routine that threw it. It is logged, and a waiting parent
        // then resumes as if the child had ended normally.
        if (auto err = r.handle.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                EngineLog::Error(std::string("Exception in routine: ") + e.what());
            } catch (...) {
                EngineLog::Error("Exception in routine");
            }
        }
        // Copied first, because Destroy recycles the record that r refers to.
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
    // A stop asked for during the step is carried out here, now that the coroutine is suspended
    // and may be destroyed.
    if (r.stopRequested) Destroy(id);
}

void RoutineScheduler::Stop(RoutineId id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    // A coroutine can only be destroyed while suspended, so a routine that stops itself is just
    // flagged and runs on to its next suspension or its end.
    if (it->second.running) {
        it->second.stopRequested = true;
        return;
    }
    Destroy(id);
}

void RoutineScheduler::Destroy(RoutineId id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    // Taken out of the map before the frame is destroyed: destructors of the coroutine's locals
    // may call back in, and a second Stop for this id then finds nothing to do.
    auto node = records_.extract(it);
    Record& r = node.mapped();
    // hostPtr may dangle once the host is freed, so it is followed only while the host's id is
    // alive.
    if (Object::IsAlive(r.host)) {
        auto& v = r.hostPtr->routines_;
        v.erase(std::remove(v.begin(), v.end(), id), v.end());
    }
    if (r.child) Stop(r.child);
    r.handle.destroy();
    // Releases whatever the predicate captured now, instead of holding it while the node waits for
    // reuse.
    r.predicate = nullptr;
    spareRecords_.push_back(std::move(node));
}

void RoutineScheduler::StopAll() {
    // Starts from begin() each time, since destroying one routine can also remove its nested
    // child.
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

// Tells whether a queue entry still stands for the routine's present wait. If routine 7 was queued
// under 41 and has since begun wait 42, the entry (7, 41) is refused. So are entries of routines
// flagged to stop or whose host is gone.
bool RoutineScheduler::Valid(RoutineId id, uint64_t waitSeq, WaitKind kind) {
    auto it = records_.find(id);
    if (it == records_.end()) return false;
    const Record& r = it->second;
    return r.waitSeq == waitSeq && r.kind == kind && !r.stopRequested && Object::IsAlive(r.host);
}

void RoutineScheduler::ResumeList(std::vector<std::pair<RoutineId, uint64_t>>& list, WaitKind kind) {
    if (list.empty()) return;
    // The list swaps buffers with the scratch one: waits added while resuming go into an emptied buffer
    // that keeps its capacity. A pass run from inside a resumed routine finds no scratch and makes its own.
    std::vector<std::pair<RoutineId, uint64_t>> due = std::move(dueScratch_);
    due.clear();
    due.swap(list);
    // Checked just before each resume, not once up front, because an earlier routine in the list
    // may have stopped a later one.
    for (auto& [id, seq] : due)
        if (Valid(id, seq, kind)) Resume(id);
    due.clear();
    dueScratch_ = std::move(due);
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
        std::vector<Timed> later = std::move(laterScratch_);
        later.clear();
        while (!heap.empty() && heap.top().deadline <= now) {
            Timed t = heap.top();
            heap.pop();
            // With limit 20, a zero-second wait begun during this pass gets 21 or more and is set
            // aside, then pushed back after the loop. Without this, a routine that keeps waiting
            // zero seconds would hold the loop forever. Both heaps share the limit, so a real-time
            // wait begun while the game-time heap runs is held back too.
            if (t.waitSeq > limit) {
                later.push_back(t);
                continue;
            }
            if (Valid(t.id, t.waitSeq, kind)) Resume(t.id);
        }
        for (auto& t : later) heap.push(t);
        later.clear();
        laterScratch_ = std::move(later);
    };
    run(gameTimed_, gameTime, WaitKind::GameTime);
    run(realTimed_, realTime, WaitKind::RealTime);
}

void RoutineScheduler::RunPredicates() {
    if (predicates_.empty()) return;
    // Three buffers go round (the waits, the scratch ones), so a steady pass allocates nothing.
    std::vector<std::pair<RoutineId, uint64_t>> list = std::move(dueScratch_);
    list.clear();
    list.swap(predicates_);
    std::vector<std::pair<RoutineId, uint64_t>> keep = std::move(keepScratch_);
    keep.clear();
    for (auto& [id, seq] : list) {
        if (!Valid(id, seq, WaitKind::Predicate)) continue;
        bool ready = false;
        try {
            // Valid has just found this record, so the lookup can't insert an empty one.
            ready = records_[id].predicate();
        } catch (const std::exception& e) {
            EngineLog::Error(std::string("Exception in routine wait: ") + e.what());
            // A predicate that throws ends its routine, so it isn't asked again and doesn't log
            // the same error in every pass.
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
    keep.clear();
    keepScratch_ = std::move(keep);
    list.clear();
    dueScratch_ = std::move(list);
}

}  // namespace Engine
