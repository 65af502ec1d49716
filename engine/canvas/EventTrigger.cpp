/*
 * Keeps callbacks with their event type in one list: Dispatch runs those of a type in the order
 * they were added, and HandlesEvent reports whether there are some.
 */
#include "engine/canvas/EventTrigger.h"

#include <algorithm>

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(EventTrigger, "EventTrigger");

void EventTrigger::AddEntry(EventTriggerType type, Callback callback) {
    // Empty callbacks are dropped, because calling an empty std::function throws.
    if (callback) entries_.push_back({type, std::move(callback)});
}

// A dispatch already under way still runs the entries removed here, from its copy.
void EventTrigger::RemoveEntries(EventTriggerType type) {
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [type](const Entry& e) { return e.type == type; }),
        entries_.end());
}

bool EventTrigger::HandlesEvent(PointerEventType type) const {
    return std::any_of(entries_.begin(), entries_.end(), [type](const Entry& e) { return e.type == type; });
}

void EventTrigger::Dispatch(EventTriggerType type, PointerEventData& e) {
    // Callbacks may add or remove entries; run the ones present now.
    std::vector<Callback> callbacks;
    for (const Entry& entry : entries_)
        if (entry.type == type) callbacks.push_back(entry.callback);
    for (auto& c : callbacks) c(e);
}

}  // namespace Engine
