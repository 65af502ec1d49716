#pragma once
#include <string>
#include <vector>

namespace Keltra::Pedestrians {

class Pedestrian;

// Console commands and values of the walkers (development builds): "ped.info NAME" prints one line about the
// walker so named, "value pedestrians.alive" the number of walkers in the scene, placed or spawned.
class PedestrianCommands {
public:
    static void Register();
    // "ped NAME key=value ..." for the walker, or "ped NAME not found" without one.
    static std::string Info(const std::string& name);
    static std::string Describe(Pedestrian& walker);

private:
    static void OnPedInfo(const std::vector<std::string>& args);
};

}  // namespace Keltra::Pedestrians
