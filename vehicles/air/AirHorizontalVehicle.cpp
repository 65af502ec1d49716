/*
 * Registers the component under its string name and defines nothing else.
 */
#include "vehicles/air/AirHorizontalVehicle.h"

#include "engine/data/ComponentRegistry.h"

namespace Keltra::Vehicles {

TOLVARAN_COMPONENT(AirHorizontalVehicle, "AirHorizontalVehicle");

}  // namespace Keltra::Vehicles
