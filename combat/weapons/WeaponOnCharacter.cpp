/*
 * Registers WeaponOnCharacter with the component registry under its type name.
 */
#include "combat/weapons/WeaponOnCharacter.h"

#include "engine/data/ComponentRegistry.h"

namespace Keltra::Weapons {

TOLVARAN_COMPONENT(WeaponOnCharacter, "WeaponOnCharacter");

}  // namespace Keltra::Weapons
