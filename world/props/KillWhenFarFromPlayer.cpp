/*
 * Checks on each frame how far the player character is from this object and ends the unit that
 * Awake found once the limit is passed. The kill uses KillZone's instigator and source, so both
 * report deaths alike.
 */
#include "world/props/KillWhenFarFromPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/contracts/Player.h"
#include "gameflow/player/PlayerCharacter.h"
#include "world/props/KillZone.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(KillWhenFarFromPlayer, "KillWhenFarFromPlayer");

void KillWhenFarFromPlayer::Awake() {
    unitRef_ = GetComponent<Units::IUnit>();
    if (!unitRef_) Engine::Object::Destroy(gameObject());
}

void KillWhenFarFromPlayer::Update() {
    if (!Player::IsCharacterSet()) return;
    PlayerCharacter* character = Player::currentCharacter.Get();
    Units::IUnit* target = unitRef_.Get();
    if (!character || !target) return;
    const float distance =
        Engine::Vector3::Distance(character->transform()->position(), transform()->position());
    if (distance <= maxDistance) return;
    // Either removal below also ends this component, so the kill is not repeated on later frames.
    target->Kill(KillZone::kInstigator, KillZone::kSource);
    if (destroyAfterKill)
        Engine::Object::Destroy(gameObject());
    else
        Engine::Object::Destroy(this);
}

}  // namespace Keltra::Props
