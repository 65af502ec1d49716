#pragma once
#include <mutex>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/data/Reflect.h"

namespace Engine {
class Collider;
}

// Turns a trigger volume into a single-occupant zone: `Entered` when a collider comes in while the zone is
// free, `Left` when that same collider goes (or is destroyed inside). Optionally only the player character
// (or a collider below it) counts, or only colliders that belong to a vehicle. A second collider entering
// while the zone is taken is ignored, even after the first one leaves, until it enters again.
class TriggerCollider : public Engine::Behaviour {
public:
    // A notification that may be subscribed to and from on any thread; it is raised on the main thread.
    template <class... Args>
    class Notification {
    public:
        template <class C>
        void Connect(C* target, void (C::*method)(Args...)) {
            std::lock_guard lock(mutex_);
            signal_.Connect(target, method);
        }
        template <class C>
        void Disconnect(C* target, void (C::*method)(Args...)) {
            std::lock_guard lock(mutex_);
            signal_.Disconnect(target, method);
        }
        size_t Count() const {
            std::lock_guard lock(mutex_);
            return signal_.Count();
        }
        void Invoke(Args... args) {
            std::lock_guard lock(mutex_);
            signal_.Invoke(args...);
        }

    private:
        mutable std::recursive_mutex mutex_;
        Engine::Signal<Args...> signal_;
    };

    Notification<Engine::Collider*> Entered;
    Notification<> Left;
    bool onlyPlayerCharacter = false;
    bool onlyVehicle = false;
    bool triggerOn = false;
    Engine::Handle<Engine::Collider> triggeringCollider;

    const char* TypeName() const override { return "TriggerCollider"; }
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

    static void Reflect(Engine::Reflector<TriggerCollider>& r) {
        r.Field("onlyPlayerCharacter", &TriggerCollider::onlyPlayerCharacter)
            .Field("onlyVehicle", &TriggerCollider::onlyVehicle);
    }

    // The collider is the registered player character's, or lies below it.
    static bool BelongsToPlayerCharacter(const Engine::Collider* other);

private:
    bool Counts(Engine::Collider* other) const;
    // Once a frame while the zone is taken: an occupant destroyed inside frees the zone.
    Engine::Routine Watch(Engine::Handle<Engine::Collider> watched);
};
