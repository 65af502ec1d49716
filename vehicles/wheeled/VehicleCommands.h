#pragma once
#include <string>
#include <vector>

namespace Keltra::Vehicles {

class WheeledVehicle;
class AirVerticalVehicle;

// Console commands and values of the cars (development builds): "vehicle.info NAME" prints one line about
// the car or helicopter so named, "value vehicle.speed" the signed speed of the car the player drives (0 on
// foot), "vehicle.ai NAME [NETWORK]" lets the named car drive itself (over NETWORK's waypoints, else
// wandering) and "vehicle.spawn TEMPLATE NAME X Y Z [NETWORK]" places a self-driving car the way traffic
// does.
class VehicleCommands {
public:
    static void Register();
    // "vehicle NAME key=value ..." for the car or helicopter, or "vehicle NAME not found" without one.
    static std::string Info(const std::string& name);
    static std::string Describe(WheeledVehicle& car);
    static std::string Describe(AirVerticalVehicle& helicopter);
    static float PossessedSpeed();
    // Signed speed along the car's heading, from its velocity now.
    static float LiveSpeed(WheeledVehicle& car);
    // Gives the car a walk over NETWORK from a random waypoint of its cell (none: it wanders) and switches
    // its AI on. False, with a line logged and nothing changed, when the cell has no waypoint of NETWORK.
    static bool StartAi(WheeledVehicle& car, const std::string& network);

private:
    static void OnVehicleInfo(const std::vector<std::string>& args);
    static void OnVehicleAi(const std::vector<std::string>& args);
    static void OnVehicleSpawn(const std::vector<std::string>& args);
};

}  // namespace Keltra::Vehicles
