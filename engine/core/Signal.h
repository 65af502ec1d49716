#pragma once
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

// A multicast notification (the game's "OnKilled", "OnPossessed", ...).
// A connection is identified by (target, method). A connection whose target object has been destroyed is
// skipped and pruned, so a forgotten disconnect never calls freed memory. Connections added during an invoke
// are not called by that invoke; removals take effect at once.
template <class... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;

    template <class C>
    void Connect(C* target, void (C::*method)(Args...)) {
        Conn c;
        c.key = Key(target, method);
        c.fn = std::make_shared<Fn>([target, method](Args... a) { (target->*method)(a...); });
        if (const Object* o = detail::AsObject(target)) {
            c.owner = o->Id();
            c.hasOwner = true;
        }
        Add(std::move(c));
    }
    template <class C>
    void Disconnect(C* target, void (C::*method)(Args...)) {
        Remove(Key(target, method));
    }
    // For callbacks that need no target; returns a token to disconnect with.
    int Connect(Fn fn) {
        Conn c;
        c.key.token = ++nextToken_;
        c.fn = std::make_shared<Fn>(std::move(fn));
        int token = c.key.token;
        Add(std::move(c));
        return token;
    }
    void Disconnect(int token) {
        ConnKey k;
        k.token = token;
        Remove(k);
    }
    void DisconnectAll() {
        for (auto& c : conns_) c.removed = true;
        if (depth_ == 0) conns_.clear();
    }
    size_t Count() const {
        return std::count_if(conns_.begin(), conns_.end(),
                             [](const Conn& c) { return !c.removed && c.Alive(); });
    }

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() { *alive_ = false; }

    void Invoke(Args... args) {
        // A callback may destroy the object that owns this signal: stop touching it the moment that happens.
        std::shared_ptr<bool> alive = alive_;
        ++depth_;
        const size_t n = conns_.size();
        for (size_t i = 0; i < n; ++i) {
            if (conns_[i].removed) continue;
            if (!conns_[i].Alive()) {
                conns_[i].removed = true;
                continue;
            }
            // Shared, not copied: the call allocates nothing, and the callback stays alive while it runs even
            // when it disconnects itself or destroys the signal's owner.
            const std::shared_ptr<Fn> fn = conns_[i].fn;
            (*fn)(args...);
            if (!*alive) return;
        }
        if (--depth_ == 0) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct ConnKey {
        const void* target = nullptr;
        unsigned char method[16] = {};
        int token = 0;
        bool operator==(const ConnKey& o) const {
            return target == o.target && token == o.token &&
                   std::memcmp(method, o.method, sizeof method) == 0;
        }
    };
    struct Conn {
        ConnKey key;
        std::shared_ptr<Fn> fn;
        ObjectId owner;
        bool hasOwner = false;
        bool removed = false;
        bool Alive() const { return !hasOwner || Object::IsAlive(owner); }
    };

    template <class C, class M>
    static ConnKey Key(C* target, M method) {
        static_assert(sizeof(M) <= 16);
        ConnKey k;
        k.target = target;
        std::memcpy(k.method, &method, sizeof(M));
        return k;
    }
    void Add(Conn c) {
        for (auto& e : conns_) {
            // A new object may live at a destroyed one's address: the dead connection is not this one.
            if (!e.removed && !e.Alive()) e.removed = true;
            if (!e.removed && e.key == c.key) return;
        }
        conns_.push_back(std::move(c));
    }
    void Remove(const ConnKey& key) {
        for (auto& c : conns_)
            if (!c.removed && c.key == key) c.removed = true;
        if (depth_ == 0) Compact();
    }
    void Compact() {
        conns_.erase(std::remove_if(conns_.begin(), conns_.end(), [](const Conn& c) { return c.removed; }),
                     conns_.end());
    }

    std::vector<Conn> conns_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int depth_ = 0;
    int nextToken_ = 0;
};

}  // namespace Engine
