#include "framework/events/EventSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Keltra::Events {

std::size_t Listener::Hash() const {
    std::size_t h = std::hash<const void*>{}(identity_);
    std::size_t words[kMethodBytes / sizeof(std::size_t)];
    std::memcpy(words, method_, sizeof words);
    for (std::size_t w : words) h ^= w + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

namespace {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct PendingChange {
    bool add;
    Listener listener;
};

// One registered name. `inProgress` and `pending` are the name's share of the bus's dispatch bookkeeping: set
// and filled only while the name is being dispatched; `pending` keeps its capacity, so a dispatch allocates
// nothing once the name has been raised before.
//
// A removed listener leaves a gap that dispatch steps over, and `places` finds a listener's slot, so adding
// and removing cost the same however many listen; the gaps are closed up once they are half the list.
struct EventEntry {
    EventEntry() {
        listeners.reserve(3);
        removed.reserve(3);
        pending.reserve(2);
    }
    std::vector<Listener> listeners;  // in registration order, gaps included
    std::vector<char> removed;        // beside `listeners`: the slot is a gap
    std::unordered_map<Listener, std::size_t, ListenerHash> places;
    std::size_t live = 0;
    bool inProgress = false;
    std::vector<PendingChange> pending;

    void CloseGapsIfMany() {
        const std::size_t gaps = listeners.size() - live;
        if (inProgress || gaps == 0 || gaps * 2 < listeners.size()) return;
        std::size_t to = 0;
        for (std::size_t from = 0; from < listeners.size(); ++from) {
            if (removed[from]) continue;
            if (to != from) listeners[to] = listeners[from];
            places[listeners[to]] = to;
            ++to;
        }
        listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(to), listeners.end());
        removed.assign(to, 0);
    }
};

// Names seen by recent lookups, in a few slots, so a raise of a name already met compares it once instead of
// hashing it. A slot holds its name inline (one cache line, no pointer to follow); longer names are not
// cached. Entries are never erased, so the pointers hold.
class NameCache {
public:
    EventEntry* Find(std::string_view name) const {
        const std::size_t n = name.size();
        if (n > kLongest) return nullptr;
        const Slot& slot = slots_[Index(name)];
        return slot.size == n && slot.entry && SameName(slot.name, name) ? slot.entry : nullptr;
    }
    void Remember(std::string_view name, EventEntry* entry) {
        if (name.size() > kLongest) return;
        Slot& slot = slots_[Index(name)];
        std::memcpy(slot.name, name.data(), name.size());
        slot.size = static_cast<std::uint32_t>(name.size());
        slot.entry = entry;
    }

private:
    static constexpr std::size_t kLongest = 52;
    struct alignas(64) Slot {
        EventEntry* entry = nullptr;
        std::uint32_t size = 0;
        char name[kLongest] = {};
    };
    // Event names are short: up to 16 characters compare as two overlapping words, with no library call.
    static bool SameName(const char* a, std::string_view b) {
        const std::size_t n = b.size();
        if (n < 8 || n > 16) return std::memcmp(a, b.data(), n) == 0;
        std::uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 8);
        std::memcpy(&b0, b.data(), 8);
        std::memcpy(&a1, a + n - 8, 8);
        std::memcpy(&b1, b.data() + n - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    // Picked by where the name is stored rather than by its characters, so the slot is found without reading
    // the name first (the compare that follows reads it at the same time). Raises pass the same constant or
    // the same kept string every time; a name met at a new address takes another slot, and a name that is
    // built anew for each raise falls through to the map, as a name that is not cached does.
    static std::size_t Index(std::string_view name) {
        const auto where = reinterpret_cast<std::uintptr_t>(name.data()) ^ name.size();
        return static_cast<std::size_t>((where * 0x9e3779b97f4a7c15ULL) >> 58);
    }
    static constexpr std::size_t kSlots = 64;  // the top 6 bits of Index's product
    Slot slots_[kSlots];
};

uint64_t OwnerKey(Engine::ObjectId id) {
    return (uint64_t{id.slot} << 32) | id.generation;
}

// The bus's state lives for the whole process and is never destroyed, so objects freed during static
// destruction still find it.
struct BusState {
    BusState() {
        events.reserve(20);
        Engine::Object::AddFreedObserver(
            [this](const Engine::Object*, Engine::ObjectId id) { OnObjectFreed(id); });
    }

    std::unordered_map<std::string, EventEntry, StringHash, std::equal_to<>> events;
    std::unordered_set<Listener, ListenerHash> oneTimeActions;
    // How many list places each owning target holds, so freeing an object that listens to nothing costs a
    // lookup.
    std::unordered_map<uint64_t, int> ownerPlaces;
    NameCache cache;
    // Shared so a raise can hold each observer it calls without copying the callback; `raising` is the
    // stack of the raises in progress (a nested raise pushes above and pops back), kept for its capacity.
    std::map<int, std::shared_ptr<EventSystem::RaiseObserver>> raiseObservers;
    std::vector<std::shared_ptr<EventSystem::RaiseObserver>> raising;
    int nextObserver = 0;

    EventEntry* Find(std::string_view name) {
        if (EventEntry* cached = cache.Find(name)) return cached;
        return FindAndRemember(name);
    }
    [[gnu::noinline]] EventEntry* FindAndRemember(std::string_view name) {
        auto it = events.find(name);
        if (it == events.end()) return nullptr;
        cache.Remember(name, &it->second);
        return &it->second;
    }
    EventEntry& Create(std::string_view name) { return events.try_emplace(std::string(name)).first->second; }

    void Append(EventEntry& e, const Listener& l) {
        e.places[l] = e.listeners.size();
        e.listeners.push_back(l);
        e.removed.push_back(0);
        ++e.live;
        if (l.HasOwner()) ++ownerPlaces[OwnerKey(l.Owner())];
    }
    bool RemoveFirst(EventEntry& e, const Listener& l) {
        auto it = e.places.find(l);
        if (it == e.places.end()) return false;
        if (l.HasOwner()) ReleasePlace(l.Owner());
        e.removed[it->second] = 1;
        e.places.erase(it);
        --e.live;
        e.CloseGapsIfMany();
        return true;
    }
    void ReleasePlace(Engine::ObjectId owner) {
        auto it = ownerPlaces.find(OwnerKey(owner));
        if (it != ownerPlaces.end() && --it->second <= 0) ownerPlaces.erase(it);
    }

    void OnObjectFreed(Engine::ObjectId id) {
        for (auto it = oneTimeActions.begin(); it != oneTimeActions.end();)
            it = it->Owner() == id && it->HasOwner() ? oneTimeActions.erase(it) : std::next(it);
        if (!ownerPlaces.contains(OwnerKey(id))) return;
        for (auto& [name, e] : events) {
            if (e.inProgress) {
                // The dispatch skips it from now on; its removal waits with the other changes.
                for (const Listener& l : e.listeners)
                    if (l.HasOwner() && l.Owner() == id) e.pending.push_back({false, l});
                continue;
            }
            for (std::size_t i = 0; i < e.listeners.size(); ++i) {
                const Listener& l = e.listeners[i];
                if (e.removed[i] || !l.HasOwner() || l.Owner() != id) continue;
                e.removed[i] = 1;
                e.places.erase(l);
                --e.live;
            }
            e.CloseGapsIfMany();
        }
        ownerPlaces.erase(OwnerKey(id));
    }
};

// Inlined: a raise pays the guard's one load rather than a call.
[[gnu::always_inline]] inline BusState& State() {
    static BusState* state = new BusState();
    return *state;
}

bool Contains(const EventEntry& e, const Listener& l) {
    return e.places.contains(l);
}

// Whether the listener will be in the list once the queued changes are applied: a listener is listed at most
// once, so a change queued during a dispatch is checked against the ones queued before it.
bool Listed(const EventEntry& e, const Listener& l) {
    bool listed = Contains(e, l);
    for (const PendingChange& change : e.pending)
        if (change.listener == l) listed = change.add;
    return listed;
}

}  // namespace

bool EventSystem::RegisterEvent(std::string_view eventName) {
    BusState& s = State();
    if (s.Find(eventName)) return false;
    s.Create(eventName);
    return true;
}

bool EventSystem::IsEventRegistered(std::string_view eventName) {
    return State().Find(eventName) != nullptr;
}

bool EventSystem::HasEventListeners(std::string_view eventName) {
    const EventEntry* e = State().Find(eventName);
    return e && e->live > 0;
}

bool EventSystem::RegisterEventListener(std::string_view eventName, const Listener& callback,
                                        bool shouldRegister) {
    BusState& s = State();
    EventEntry* e = s.Find(eventName);
    if (e) {
        if (Listed(*e, callback)) {
            // Registering a one-time listener again for good turns it into a permanent one.
            return s.oneTimeActions.erase(callback) > 0;
        }
        if (e->inProgress) {
            e->pending.push_back({true, callback});
            return true;
        }
        s.Append(*e, callback);
        return true;
    }
    if (!shouldRegister) return false;
    s.Append(s.Create(eventName), callback);
    return true;
}

bool EventSystem::RegisterEventListenerOneTime(std::string_view eventName, const Listener& callback,
                                               bool shouldRegister) {
    BusState& s = State();
    if (s.oneTimeActions.contains(callback)) return false;
    EventEntry* e = s.Find(eventName);
    if (!e || !Listed(*e, callback)) {
        if (!RegisterEventListener(eventName, callback, shouldRegister)) return false;
    }
    s.oneTimeActions.insert(callback);
    return true;
}

bool EventSystem::UnRegisterEventListener(std::string_view eventName, const Listener& callback) {
    BusState& s = State();
    EventEntry* e = s.Find(eventName);
    if (!e || !Listed(*e, callback)) return false;
    if (e->inProgress) {
        // A remove cancels an addition still queued; otherwise it is queued itself.
        auto queuedAdd = std::find_if(e->pending.rbegin(), e->pending.rend(),
                                      [&](const PendingChange& c) { return c.listener == callback; });
        if (queuedAdd != e->pending.rend() && queuedAdd->add)
            e->pending.erase(std::next(queuedAdd).base());
        else
            e->pending.push_back({false, callback});
    } else
        s.RemoveFirst(*e, callback);
    s.oneTimeActions.erase(callback);
    return true;
}

namespace {

// The rare parts of a raise live out of line, so the common one (no observer, no change queued, nothing
// nested) is a short function with a small frame.
[[gnu::noinline, gnu::cold]] void TellObservers(BusState& s, std::string_view eventName) {
    const std::size_t base = s.raising.size();
    for (auto& [token, observer] : s.raiseObservers) s.raising.push_back(observer);
    const std::size_t end = s.raising.size();
    struct Pop {
        std::vector<std::shared_ptr<EventSystem::RaiseObserver>>& stack;
        std::size_t base;
        ~Pop() { stack.resize(base); }
    } pop{s.raising, base};
    for (std::size_t i = base; i < end; ++i) {
        const std::shared_ptr<EventSystem::RaiseObserver> observer = s.raising[i];
        (*observer)(eventName);
    }
}

[[noreturn, gnu::noinline, gnu::cold]] void RefuseNested(std::string_view eventName) {
    throw std::invalid_argument("event '" + std::string(eventName) + "' raised inside its own dispatch");
}

[[gnu::noinline]] void EndOneTime(BusState& s, std::string_view eventName, const Listener& listener) {
    if (!s.oneTimeActions.contains(listener)) return;
    Listener once = listener;
    EventSystem::UnRegisterEventListener(eventName, once);
    s.oneTimeActions.erase(once);
}

// Applying a change may free nothing and call nothing, so the pending list cannot grow while it is applied.
[[gnu::noinline]] void ApplyPending(BusState& s, EventEntry& e) {
    for (const PendingChange& change : e.pending) {
        if (change.add) {
            if (change.listener.IsTargetAlive()) s.Append(e, change.listener);
        } else {
            s.RemoveFirst(e, change.listener);
        }
    }
    e.pending.clear();
}

}  // namespace

namespace {

// Every listener of the name in turn. While its own dispatch runs the list is left alone (every change is
// queued, gaps are not closed), so its length and storage hold for the whole loop.
[[gnu::noinline]] void DispatchAll(BusState& s, EventEntry& e, std::string_view eventName,
                                   const EventArgs<>* args) {
    e.inProgress = true;
    const char* removed = e.removed.data();
    for (const Listener *listener = e.listeners.data(), *end = listener + e.listeners.size(); listener != end;
         ++listener, ++removed) {
        if (*removed) continue;
        if (!listener->IsTargetAlive()) continue;
        try {
            (*listener)(args);
        } catch (...) {
        }
        if (!s.oneTimeActions.empty()) [[unlikely]]
            EndOneTime(s, eventName, *listener);
    }
    e.inProgress = false;
    if (!e.pending.empty()) [[unlikely]]
        ApplyPending(s, e);
}

}  // namespace

void EventSystem::CallEvent(std::string_view eventName, const EventArgs<>* args) {
    BusState& s = State();
    if (!s.raiseObservers.empty()) [[unlikely]]
        TellObservers(s, eventName);
    EventEntry* found = s.Find(eventName);
    if (!found || found->live == 0) return;
    EventEntry& e = *found;
    if (e.inProgress) [[unlikely]]
        RefuseNested(eventName);
    if (e.listeners.size() != 1) {
        DispatchAll(s, e, eventName, args);
        return;
    }
    // Most names have one listener: the same steps as DispatchAll's, with nothing to walk. Only the entry and
    // the name are kept across the call (the rest is read again after it), which keeps the frame small.
    if (!e.listeners.front().IsTargetAlive()) return;
    e.inProgress = true;
    try {
        e.listeners.front()(args);
    } catch (...) {
    }
    BusState& after = State();
    if (!after.oneTimeActions.empty()) [[unlikely]]
        EndOneTime(after, eventName, e.listeners.front());
    e.inProgress = false;
    if (!e.pending.empty()) [[unlikely]]
        ApplyPending(after, e);
}

int EventSystem::AddRaiseObserver(RaiseObserver observer) {
    BusState& s = State();
    int token = ++s.nextObserver;
    s.raiseObservers[token] = std::make_shared<RaiseObserver>(std::move(observer));
    return token;
}

void EventSystem::RemoveRaiseObserver(int token) {
    State().raiseObservers.erase(token);
}

}  // namespace Keltra::Events
