/*
 * Registers the "garages" console value in builds without TOLVARAN_RELEASE; the text is composed
 * afresh on each query.
 */
#include "world/buildings/BuildingCommands.h"

#include "framework/logs/CommandConsole.h"
#include "world/buildings/VehicleStorage.h"

namespace Keltra::Buildings {

void BuildingCommands::Init() {
#ifndef TOLVARAN_RELEASE
    Commands::CommandConsole::RegisterValue("garages", [] { return VehicleStorage::DescribeAll(); });
#endif
}

}  // namespace Keltra::Buildings
