/*
 * Adds the pickup's amount to the "MedKit" item of the equipment manager when it is collected.
 */
#include "world/pickups/MedkitCollectable.h"

#include "engine/data/ComponentRegistry.h"
#include "gameflow/equipment/EquipmentManager.h"

namespace Keltra::Pickups {

TOLVARAN_COMPONENT(MedkitCollectable, "MedkitCollectable");

void MedkitCollectable::Collect() {
    Equipment::EquipmentManager::AddItem("MedKit", amount);
}

}  // namespace Keltra::Pickups
