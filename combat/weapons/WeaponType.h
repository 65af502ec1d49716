#pragma once
#include <cstdint>
#include <string>

namespace Keltra::Weapons {

// How a weapon is held; the name also builds the animator's parameter names ("OneHandWeapon", ...).
enum class WeaponType : int32_t { OneHand = 0, TwoHand = 1, Fists = 2, Melee = 3 };

const char* WeaponTypeName(WeaponType type);
// False, leaving `type` alone, for a name that is none of the four.
bool ParseWeaponType(const std::string& name, WeaponType& type);

}  // namespace Keltra::Weapons
