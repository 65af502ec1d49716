/*
 * Swaps a peaceful thug for his hostile counterpart after a shake-down, a hit or a kill. All three
 * paths meet in SetAggresive, whose flag lets the swap happen once, and only the shake-down pays.
 */
#include "gameflow/interactions/ThugInteractable.h"

#include <limits>

#include "engine/data/ComponentRegistry.h"
#include "framework/currencies/CurrencyManager.h"

namespace Keltra::Interactions {

TOLVARAN_COMPONENT(ThugInteractable, "ThugInteractable");

void ThugInteractable::Interact() {
    // His object lives until the end of the frame; a second press in that frame must not pay again.
    if (aggresive_) return;
    BaseInteractableNPC::Interact();
    Currencies::CurrencyManager::AddCurrency("Money", kShakeDownMoney);
    if (Engine::GameObject* zone = interactable.Get()) zone->SetActive(false);
    SetAggresive(true);
}

void ThugInteractable::ReceiveDamage(int32_t, const std::string&, const std::string&) {
    SetAggresive(true);
}

// Treated as a hit; ReceiveDamage here reads none of its arguments, so the amount does not matter.
void ThugInteractable::Kill(const std::string&, const std::string&) {
    ReceiveDamage(std::numeric_limits<int32_t>::max(), "Player", "Car");
}

void ThugInteractable::SetAggresive(bool value) {
    if (value == aggresive_) return;
    aggresive_ = value;
    if (aggresive_) TurnAggresive();
}

void ThugInteractable::TurnAggresive() {
    if (Engine::GameObject* hostile = aggresiveTolvaran.Get()) {
        // The hostile is a child of this object, so it must be detached before the Destroy below,
        // which would take it along.
        hostile->transform()->SetParent(nullptr, true);
        hostile->SetActive(true);
    }
    Engine::Object::Destroy(gameObject());
}

}  // namespace Keltra::Interactions
