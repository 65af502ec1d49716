#pragma once
#include <utility>

namespace Keltra::Events {

// Argument records of the event bus. EventArgs<> is the empty base of every record (a raise with no payload
// passes nullptr); EventArgs<T> carries one `value`, EventArgs<T1, T2> carries `value1` and `value2`.
//
// A listener receives a non-owning `const EventArgs<>*` that lives only for the call, tests whether it is the
// record type it expects and ignores anything else (including nullptr):
//
//     void Car::OnPaused(const Keltra::Events::EventArgs<>* args) {
//         if (auto* a = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<float>>(args)) Slow(a->value);
//     }
//
// References to objects and interfaces travel as pointers (EventArgs<IUnit*>); a null value is allowed.
template <class... T>
class EventArgs;

template <>
class EventArgs<> {
public:
    virtual ~EventArgs() = default;
};

template <class T>
class EventArgs<T> : public EventArgs<> {
public:
    explicit EventArgs(T value) : value(std::move(value)) {}
    T value;
};

template <class T1, class T2>
class EventArgs<T1, T2> : public EventArgs<> {
public:
    EventArgs(T1 value1, T2 value2) : value1(std::move(value1)), value2(std::move(value2)) {}
    T1 value1;
    T2 value2;
};

// The record as type R, or nullptr when it is another type or no record at all.
template <class R>
const R* ArgsAs(const EventArgs<>* args) {
    return dynamic_cast<const R*>(args);
}

}  // namespace Keltra::Events
