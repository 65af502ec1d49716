#pragma once
#include <string>
#include <vector>

namespace Keltra::Vehicles {

class WheeledVehicle;
class AirVerticalVehicle;

// Console commands and values of the cars (development builds): "vehicle.info NAME" prints one line about
// the car or helicopter so named, "value vehicle.speed" the signed speed of the car the player drives (0 on
// foot).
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

private:
    static void OnVehicleInfo(const std::vector<std::string>& args);
};

}  // namespace Keltra::Vehicles
