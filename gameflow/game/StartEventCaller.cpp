/*
 * Sends one configured event when the object starts, with a string payload only if one is set; an
 * empty event name sends nothing.
 */
#include "gameflow/game/StartEventCaller.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"

TOLVARAN_COMPONENT(StartEventCaller, "StartEventCaller");

void StartEventCaller::Start() {
    using Keltra::Events::EventArgs;
    using Keltra::Events::EventSystem;
    if (eventName.empty()) return;
    if (stringParameter.empty())
        EventSystem::CallEvent(eventName);
    else
        EventSystem::CallEvent(eventName, EventArgs<std::string>(stringParameter));
}
