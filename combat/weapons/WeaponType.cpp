/*
 * Turns a weapon type into its name and back through one table indexed by the enum's value.
 */
#include "combat/weapons/WeaponType.h"

namespace Keltra::Weapons {

namespace {
constexpr const char* kNames[] = {"OneHand", "TwoHand", "Fists", "Melee"};
}

const char* WeaponTypeName(WeaponType type) {
    const auto index = static_cast<int32_t>(type);
    // A value outside 0 to 3 gives an empty string, not null.
    return index >= 0 && index < 4 ? kNames[index] : "";
}

bool ParseWeaponType(const std::string& name, WeaponType& type) {
    for (int32_t i = 0; i < 4; ++i)
        if (name == kNames[i]) {
            type = static_cast<WeaponType>(i);
            return true;
        }
    return false;
}

}  // namespace Keltra::Weapons
