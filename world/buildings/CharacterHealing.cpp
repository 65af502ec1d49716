/*
 * Sells the player's current character its missing health on each trigger entry, through the
 * payment code shared with the repair bay. The trigger is connected in Awake and released in
 * OnDestroy.
 */
#include "world/buildings/CharacterHealing.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/contracts/Player.h"
#include "gameflow/player/PlayerCharacter.h"
#include "world/buildings/StationPayment.h"

namespace Keltra::Buildings {

TOLVARAN_COMPONENT(CharacterHealing, "CharacterHealing");

void CharacterHealing::Awake() {
    if (TriggerCollider* trigger = healTriggerCollider.Get())
        trigger->Entered.Connect(this, &CharacterHealing::OnHealEntered);
}

void CharacterHealing::OnDestroy() {
    if (TriggerCollider* trigger = healTriggerCollider.Get())
        trigger->Entered.Disconnect(this, &CharacterHealing::OnHealEntered);
}

// The collider is ignored: whatever enters, the current character is healed, so the trigger's own
// filter decides who counts.
void CharacterHealing::OnHealEntered(Engine::Collider*) {
    if (!Player::IsCharacterSet()) return;
    PlayerCharacter* character = Player::currentCharacter.Get();
    if (!character) return;
    StationPayment::HealForMoney(*character, costPerHealth);
}

}  // namespace Keltra::Buildings
