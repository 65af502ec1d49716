#include "gameflow/interactions/SnackMachineInteractable.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/currencies/CurrencyManager.h"
#include "gameflow/game/Player.h"
#include "gameflow/player/PlayerCharacter.h"
#include "gameflow/sound/SoundManager.h"

namespace Keltra::Interactions {

namespace {
constexpr const char* kMoney = "Money";
}

TOLVARAN_COMPONENT(SnackMachineInteractable, "SnackMachineInteractable");

bool SnackMachineInteractable::CanInteract() {
    return Currencies::CurrencyManager::HasEnoughCurrency(kMoney, cashPrize);
}

void SnackMachineInteractable::Interact() {
    using Currencies::CurrencyManager;
    // The button was offered when the player entered the range; the money may have been spent since, and the
    // ledger lowers a short balance to 0 rather than refusing, so check again before selling.
    if (!CurrencyManager::HasEnoughCurrency(kMoney, cashPrize)) return;
    Sound::SoundManager::PlaySoundAtPosition("snack", transform()->position());
    if (!CurrencyManager::RemoveCurrency(kMoney, cashPrize)) return;
    if (PlayerCharacter* character = Player::currentCharacter.Get())
        static_cast<Units::IUnit*>(character)->ReceiveHeal(healAmount, "Player", "Other");
    OnInteracted.Invoke(this);
}

}  // namespace Keltra::Interactions
