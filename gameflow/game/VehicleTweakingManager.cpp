/*
 * Registers the empty marker component by name; it adds no behaviour.
 */
#include "gameflow/game/VehicleTweakingManager.h"

#include "engine/data/ComponentRegistry.h"

TOLVARAN_COMPONENT(VehicleTweakingManager, "VehicleTweakingManager");
