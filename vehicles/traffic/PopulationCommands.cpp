/*
 * Registers console values for the live and target counts of cars and walkers. Each is a lambda
 * that asks the managers' static functions, so registering needs no manager; with TOLVARAN_RELEASE
 * defined, Register does nothing.
 */
#include "vehicles/traffic/PopulationCommands.h"

#include <string>

#include "framework/logs/CommandConsole.h"
#include "vehicles/pedestrians/PedestrianManager.h"
#include "vehicles/traffic/CarManager.h"

namespace Keltra::Vehicles {

void PopulationCommands::Register() {
#ifndef TOLVARAN_RELEASE
    using Commands::CommandConsole;
    using Pedestrians::PedestrianManager;
    CommandConsole::RegisterValue("traffic.count", [] { return std::to_string(CarManager::Count()); });
    // This is the target after the performance level, so it can be lower than targetCarCount.
    CommandConsole::RegisterValue("traffic.target",
                                  [] { return std::to_string(CarManager::EffectiveTarget()); });
    CommandConsole::RegisterValue("pedestrians.count",
                                  [] { return std::to_string(PedestrianManager::Count()); });
    CommandConsole::RegisterValue("pedestrians.target",
                                  [] { return std::to_string(PedestrianManager::EffectiveTarget()); });
#endif
}

}  // namespace Keltra::Vehicles
