#pragma once
#include <cstdint>

namespace Keltra::Units {
class IUnit;
}

namespace Keltra::Buildings {

// What the repair and healing stations share: the unit's missing health is bought back with "Money" at
// `pricePerPoint` each. A short purse changes nothing; so does full health.
class StationPayment {
public:
    static constexpr const char* kCurrency = "Money";
    static constexpr const char* kHealInstigator = "Driver";
    static constexpr const char* kHealSource = "CarRepairStation";

    // True when the unit was healed (and paid for).
    static bool HealForMoney(Units::IUnit& unit, int32_t pricePerPoint);
};

}  // namespace Keltra::Buildings
