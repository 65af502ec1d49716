/*
 * Turns an entry into the repair trigger into one paid repair: the collider leads to its vehicle,
 * and StationPayment settles price and healing. Awake and OnDestroy pair the trigger connection.
 */
#include "world/buildings/CarRepair.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "framework/contracts/IVehicle.h"
#include "framework/units/IUnit.h"
#include "world/buildings/StationPayment.h"

namespace Keltra::Buildings {

TOLVARAN_COMPONENT(CarRepair, "CarRepair");

void CarRepair::Awake() {
    if (TriggerCollider* trigger = repairTriggerCollider.Get())
        trigger->Entered.Connect(this, &CarRepair::OnRepairEntered);
}

void CarRepair::OnDestroy() {
    if (TriggerCollider* trigger = repairTriggerCollider.Get())
        trigger->Entered.Disconnect(this, &CarRepair::OnRepairEntered);
}

void CarRepair::OnRepairEntered(Engine::Collider* other) {
    if (!other) return;
    auto* vehicle = other->GetComponentInParent<Vehicles::IVehicle>();
    // A dynamic_cast of null gives null, so the check below covers both no vehicle and a vehicle
    // that is no unit.
    auto* unit = dynamic_cast<Units::IUnit*>(vehicle);
    if (!unit) return;
    StationPayment::HealForMoney(*unit, repairCostPerDamage);
}

}  // namespace Keltra::Buildings
