#pragma once

namespace Keltra::Vehicles {

// Console values of the street population (development builds): traffic.count, traffic.target,
// pedestrians.count, pedestrians.target (the targets as lowered by the performance level).
struct PopulationCommands {
    static void Register();
};

}  // namespace Keltra::Vehicles
