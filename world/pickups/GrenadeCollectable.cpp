/*
 * Adds the pickup's amount to the "Grenade" item of the equipment manager when it is collected.
 */
#include "world/pickups/GrenadeCollectable.h"

#include "engine/data/ComponentRegistry.h"
#include "gameflow/equipment/EquipmentManager.h"

namespace Keltra::Pickups {

TOLVARAN_COMPONENT(GrenadeCollectable, "GrenadeCollectable");

void GrenadeCollectable::Collect() {
    Equipment::EquipmentManager::AddItem("Grenade", amount);
}

}  // namespace Keltra::Pickups
