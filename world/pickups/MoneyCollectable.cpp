/*
 * Adds the pickup's amount to the "Money" currency through the currency manager when it is
 * collected.
 */
#include "world/pickups/MoneyCollectable.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/currencies/CurrencyManager.h"

namespace Keltra::Pickups {

TOLVARAN_COMPONENT(MoneyCollectable, "MoneyCollectable");

void MoneyCollectable::Collect() {
    Currencies::CurrencyManager::AddCurrency("Money", amount);
}

}  // namespace Keltra::Pickups
