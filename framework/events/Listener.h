#pragma once
#include <concepts>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/core/Object.h"
#include "framework/events/EventArgs.h"

namespace Keltra::Events {

// A listener of the event bus: a target and one of its methods (or a free/static function).
//
// Its identity is the pair (target, method): two listeners built separately from the same target and method
// are the same listener, so a component registers and unregisters with freshly built ones:
//
//     void Car::OnEnable() {
//         EventSystem::RegisterEventListener(GameEvent::TimePaused, Listener::Of(this, &Car::OnPaused));
//     }
//     void Car::OnDisable() {
//         EventSystem::UnRegisterEventListener(GameEvent::TimePaused, Listener::Of(this, &Car::OnPaused));
//     }
//
// Accepted forms:
//     Listener::Of(this, &Car::OnArgs)   for  void Car::OnArgs(const EventArgs<>* args)  (const methods too)
//     Listener::Of(this, &Car::OnPaused) for  void Car::OnPaused()  (the payload is not read)
//     Listener::Of(&Manager::OnEvent)    for  static void Manager::OnEvent(const EventArgs<>* args)
//     Listener::Of(&Manager::OnPing)     for  static void Manager::OnPing()
//
// When the target is an Engine::Object (any component), the bus drops the listener once the object is freed
// and never calls it after that, so a forgotten unregister cannot reach freed memory. Other targets must
// unregister before they die. Bare lambdas are deliberately not accepted: they have no identity to
// unregister by.
class Listener {
public:
    using Args = const EventArgs<>*;

    template <class C, class T>
    requires std::derived_from<T, C> &&(!std::is_const_v<T>)static Listener
        Of(T* target, void (C::*method)(Args)) {
        return Make<C, decltype(method), &CallMember<C, decltype(method)>>(target, method);
    }
    template <class C, class T>
    requires std::derived_from<T, C>
    static Listener Of(T* target, void (C::*method)(Args) const) {
        return Make<C, decltype(method), &CallMember<C, decltype(method)>>(target, method);
    }
    template <class C, class T>
    requires std::derived_from<T, C> &&(!std::is_const_v<T>)static Listener
        Of(T* target, void (C::*method)()) {
        return Make<C, decltype(method), &CallMemberNoArgs<C, decltype(method)>>(target, method);
    }
    static Listener Of(void (*function)(Args)) {
        Listener l;
        l.thunk_ = &CallFunction<decltype(function)>;
        l.StoreMethod(function);
        return l;
    }
    static Listener Of(void (*function)()) {
        Listener l;
        l.thunk_ = &CallFunctionNoArgs;
        l.StoreMethod(function);
        return l;
    }

    void operator()(Args args) const { thunk_(*this, args); }

    // Same target and same method.
    bool operator==(const Listener& o) const {
        return identity_ == o.identity_ && thunk_ == o.thunk_ &&
               std::memcmp(method_, o.method_, sizeof method_) == 0;
    }
    std::size_t Hash() const;

    // The engine object behind the target, if there is one (then the bus tracks its lifetime).
    bool HasOwner() const { return static_cast<bool>(owner_); }
    Engine::ObjectId Owner() const { return owner_; }
    // False once an owning target has been freed; listeners without an owner always count as alive.
    bool IsTargetAlive() const { return !owner_ || Engine::Object::IsAlive(owner_); }

private:
    using Thunk = void (*)(const Listener&, Args);
    static constexpr std::size_t kMethodBytes = 16;

    Listener() = default;

    template <class C, class M, Thunk thunk, class T>
    static Listener Make(T* target, M method) {
        static_assert(sizeof(M) <= kMethodBytes);
        Listener l;
        C* self = const_cast<std::remove_const_t<T>*>(target);
        l.object_ = self;
        l.identity_ = self;
        if constexpr (std::is_polymorphic_v<T>) {
            if (target) {
                // Identity is the whole object, whichever base the caller named it through.
                l.identity_ = dynamic_cast<const void*>(target);
                if (const auto* o = dynamic_cast<const Engine::Object*>(target)) l.owner_ = o->Id();
            }
        }
        l.thunk_ = thunk;
        l.StoreMethod(method);
        return l;
    }
    template <class M>
    void StoreMethod(M method) {
        static_assert(sizeof(M) <= kMethodBytes);
        std::memcpy(method_, &method, sizeof(M));
    }
    template <class M>
    M LoadMethod() const {
        M m;
        std::memcpy(&m, method_, sizeof(M));
        return m;
    }

    template <class C, class M>
    static void CallMember(const Listener& l, Args args) {
        (static_cast<C*>(l.object_)->*l.LoadMethod<M>())(args);
    }
    template <class C, class M>
    static void CallMemberNoArgs(const Listener& l, Args) {
        (static_cast<C*>(l.object_)->*l.LoadMethod<M>())();
    }
    template <class F>
    static void CallFunction(const Listener& l, Args args) {
        l.LoadMethod<F>()(args);
    }
    static void CallFunctionNoArgs(const Listener& l, Args) { l.LoadMethod<void (*)()>()(); }

    void* object_ = nullptr;
    const void* identity_ = nullptr;
    Thunk thunk_ = nullptr;
    alignas(void*) unsigned char method_[kMethodBytes] = {};
    Engine::ObjectId owner_;
};

struct ListenerHash {
    std::size_t operator()(const Listener& l) const { return l.Hash(); }
};

}  // namespace Keltra::Events
