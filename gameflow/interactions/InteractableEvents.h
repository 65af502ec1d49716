#pragma once
#include "framework/events/EventArgs.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "gameflow/game/IInteractable.h"

namespace Keltra::Interactions {

// "Interacting" announces a use with the object itself; nothing reacts to it yet, but scripts and the
// event trace see every use.
inline void RaiseInteracting(IInteractable* interactable) {
    Events::EventSystem::CallEvent(GameEvent::Interacting, Events::EventArgs<IInteractable*>(interactable));
}

}  // namespace Keltra::Interactions
