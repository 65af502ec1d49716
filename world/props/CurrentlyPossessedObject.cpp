#include "world/props/CurrentlyPossessedObject.h"

#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "gameflow/game/IControllable.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(CurrentlyPossessedObject, "CurrentlyPossessedObject");

void CurrentlyPossessedObject::SetInfo(IControllable* controllable) {
    controllable_ = controllable;
}

void CurrentlyPossessedObject::Remove() {
    controllable_.Reset();
    Engine::Object::Destroy(this);
}

void CurrentlyPossessedObject::OnDestroy() {
    IControllable* controllable = controllable_.Get();
    if (!controllable || !Engine::Application::isPlaying() || Engine::Application::isQuitting()) return;
    controllable_.Reset();
    Events::EventSystem::CallEvent(GameEvent::UnPossessControllable,
                                   PossessControllableEventArgs(controllable, false, false));
    // Possession's listener releases whatever it holds; this call reaches the controllable even when
    // possession had already moved on. Controllables ignore a second release.
    controllable->Unpossessed();
}

}  // namespace Keltra::Props
