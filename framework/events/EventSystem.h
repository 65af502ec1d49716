#pragma once
#include <functional>
#include <string_view>

#include "framework/events/EventArgs.h"
#include "framework/events/Listener.h"

namespace Keltra::Events {

// The game's string-keyed event bus: a process-wide map from event name to the ordered list of its listeners.
// A raise calls every listener of the name at once, on the calling thread, in registration order.
//
//     EventSystem::RegisterEventListener(GameEvent::PlayerDied, Listener::Of(this, &Hud::OnPlayerDied));
//     EventSystem::CallEvent(GameEvent::PlayerDied);  // no payload
//     EventSystem::CallEvent(GameEvent::LoadGameScene, EventArgs<std::string>("NewCity"));
//
// Rules worth knowing:
// - Adding or removing a listener of a name while that name is being dispatched takes effect when the
//   dispatch ends: a listener added now is first called by the next raise; one removed now is still called.
//   Such changes count as made for the answers of later calls: a listener is listed at most once, so adding
//   it again is refused, and removing one whose addition is still queued cancels that addition.
// - The one-time mark (RegisterEventListenerOneTime) belongs to the listener, not to a name.
// - An exception escaping a listener is swallowed; the next listener is still called.
// - Raising a name from inside its own dispatch is refused with std::invalid_argument.
// - Listeners whose target is a freed engine object are dropped and never called (see Listener).
// Main thread only: workers hand work over through MainThreadQueue::Enqueue first.
class EventSystem {
public:
    // True when the name was new (it now has an empty list).
    static bool RegisterEvent(std::string_view eventName);
    static bool IsEventRegistered(std::string_view eventName);
    static bool HasEventListeners(std::string_view eventName);

    // `shouldRegister`: whether an unknown name may be created by this call.
    static bool RegisterEventListener(std::string_view eventName, const Listener& callback,
                                      bool shouldRegister = true);
    static bool RegisterEventListenerOneTime(std::string_view eventName, const Listener& callback,
                                             bool shouldRegister = true);
    static bool UnRegisterEventListener(std::string_view eventName, const Listener& callback);

    // `args` is borrowed for the duration of the call; nullptr means no payload.
    static void CallEvent(std::string_view eventName, const EventArgs<>* args = nullptr);
    static void CallEvent(std::string_view eventName, const EventArgs<>& args) {
        CallEvent(eventName, &args);
    }

    // Told the name of every raise, before its listeners run (event tracing, scripted runs). Returns a token.
    using RaiseObserver = std::function<void(std::string_view eventName)>;
    static int AddRaiseObserver(RaiseObserver observer);
    static void RemoveRaiseObserver(int token);
};

}  // namespace Keltra::Events
