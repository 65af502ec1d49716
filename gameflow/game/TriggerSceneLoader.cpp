/*
 * Requests a scene change at most once per component, when a collider of the player's character
 * enters while a character is set.
 */
#include "gameflow/game/TriggerSceneLoader.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/helpers/TriggerCollider.h"

TOLVARAN_COMPONENT(TriggerSceneLoader, "TriggerSceneLoader");

void TriggerSceneLoader::OnTriggerEnter(Engine::Collider* other) {
    if (triggered || !Player::IsCharacterSet() || !TriggerCollider::BelongsToPlayerCharacter(other)) return;
    // Set before the event goes out, so an entry reported while its listeners run cannot request
    // the scene again.
    triggered = true;
    using Keltra::Events::EventArgs;
    Keltra::Events::EventSystem::CallEvent(GameEvent::LoadGameScene, EventArgs<std::string>(sceneName));
}
