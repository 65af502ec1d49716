#pragma once
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "framework/logs/Log.h"

namespace Keltra::Pool {

// A pool of engine objects owned by one user (a weapon's bullets). Unlike the named pool manager it makes
// nothing in advance: the default capacity only reserves room. Elements destroyed by someone else while idle
// (a scene load takes the bullets with it) are dropped and never handed out again. Main thread only.
template <class T>
class ObjectPool {
public:
    struct Actions {
        std::function<T*()> create;
        std::function<void(T*)> onGet;
        std::function<void(T*)> onRelease;
        std::function<void(T*)> onDestroy;
    };

    ObjectPool(Actions actions, bool collectionCheck, int defaultCapacity, int maxSize)
        : actions_(std::move(actions)),
          collectionCheck_(collectionCheck),
          defaultCapacity_(std::max(0, defaultCapacity)),
          maxSize_(std::max(1, maxSize)) {
        idle_.reserve(defaultCapacity_);
        all_.reserve(defaultCapacity_);
    }
    ~ObjectPool() { Clear(); }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // An idle element, or a new one when none is left; null when creating fails.
    T* Get() {
        while (!idle_.empty()) {
            Engine::Handle<T> top = idle_.back();
            idle_.pop_back();
            if (T* element = Usable(top)) {
                if (actions_.onGet) actions_.onGet(element);
                return element;
            }
        }
        Prune();
        T* element = actions_.create ? actions_.create() : nullptr;
        if (!element) return nullptr;
        all_.emplace_back(element);
        if (actions_.onGet) actions_.onGet(element);
        return element;
    }

    // Takes an element back; one already idle is reported and left as it is, one beyond the maximum size is
    // destroyed.
    void Release(T* element) {
        if (!element) return;
        if (collectionCheck_ && IsIdle(element)) {
            log().Error("Trying to release an object that has already been released to the pool.", "Release");
            return;
        }
        if (actions_.onRelease) actions_.onRelease(element);
        if (static_cast<int>(idle_.size()) < maxSize_) {
            idle_.emplace_back(element);
        } else {
            Forget(element);
            if (actions_.onDestroy) actions_.onDestroy(element);
        }
    }

    // Destroys every idle element; elements handed out stay with their users.
    void Clear() {
        for (const Engine::Handle<T>& h : idle_)
            if (T* element = Usable(h)) {
                Forget(element);
                if (actions_.onDestroy) actions_.onDestroy(element);
            }
        idle_.clear();
        Prune();
    }

    // True for an element this pool made that is still alive.
    bool Owns(const T* element) const {
        return element && std::any_of(all_.begin(), all_.end(), [element](const Engine::Handle<T>& h) {
                   return h.Get() == element && !h.Get()->IsDestroyPending();
               });
    }
    int CountAll() const {
        return static_cast<int>(
            std::count_if(all_.begin(), all_.end(), [](const Engine::Handle<T>& h) { return Usable(h); }));
    }
    int CountInactive() const {
        return static_cast<int>(
            std::count_if(idle_.begin(), idle_.end(), [](const Engine::Handle<T>& h) { return Usable(h); }));
    }
    int CountActive() const { return CountAll() - CountInactive(); }
    int defaultCapacity() const { return defaultCapacity_; }
    int maxSize() const { return maxSize_; }

private:
    static const Logs::Log& log() {
        static const Logs::Log instance("ObjectPool");
        return instance;
    }
    static T* Usable(const Engine::Handle<T>& h) {
        T* element = h.Get();
        return element && !element->IsDestroyPending() ? element : nullptr;
    }
    bool IsIdle(const T* element) const {
        return std::any_of(idle_.begin(), idle_.end(),
                           [element](const Engine::Handle<T>& h) { return h.Get() == element; });
    }
    void Forget(const T* element) {
        all_.erase(std::remove_if(all_.begin(), all_.end(),
                                  [element](const Engine::Handle<T>& h) { return h.Get() == element; }),
                   all_.end());
    }
    void Prune() {
        all_.erase(
            std::remove_if(all_.begin(), all_.end(), [](const Engine::Handle<T>& h) { return !Usable(h); }),
            all_.end());
    }

    Actions actions_;
    bool collectionCheck_;
    int defaultCapacity_;
    int maxSize_;
    std::vector<Engine::Handle<T>> idle_;
    std::vector<Engine::Handle<T>> all_;
};

}  // namespace Keltra::Pool
