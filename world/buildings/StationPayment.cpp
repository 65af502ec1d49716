#include "world/buildings/StationPayment.h"

#include <limits>

#include "framework/currencies/CurrencyManager.h"
#include "framework/units/IUnit.h"

namespace Keltra::Buildings {

using Currencies::CurrencyManager;

bool StationPayment::HealForMoney(Units::IUnit& unit, int32_t pricePerPoint) {
    const int64_t missing = int64_t{unit.GetMaxHealth()} - unit.GetHealth();
    if (missing <= 0) return false;
    // A price times a large health pool can pass the ledger's range: no purse holds that much.
    const int64_t cost = int64_t{pricePerPoint} * missing;
    if (cost > std::numeric_limits<int32_t>::max() || cost < std::numeric_limits<int32_t>::min())
        return false;
    const auto price = static_cast<int32_t>(cost);
    if (!CurrencyManager::HasEnoughCurrency(kCurrency, price)) return false;
    if (!CurrencyManager::RemoveCurrency(kCurrency, price, kHealSource)) return false;
    unit.ReceiveHeal(static_cast<int32_t>(missing), kHealInstigator, kHealSource);
    return true;
}

}  // namespace Keltra::Buildings
