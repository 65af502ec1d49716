#pragma once

// The words the vehicle contract exchanges. Every comparison in the game is a string comparison against
// these.
namespace Keltra::Car::ObstacleType {
inline constexpr const char* None = "";  // nothing ahead
inline constexpr const char* Player = "Player";
inline constexpr const char* Vehicle = "Vehicle";
inline constexpr const char* Other = "Other";
}  // namespace Keltra::Car::ObstacleType

namespace Keltra::Vehicles::VehicleType {
inline constexpr const char* Wheeled = "Wheeled";
inline constexpr const char* AirVertical = "AirVertical";
}  // namespace Keltra::Vehicles::VehicleType

namespace Keltra::Vehicles::DriverType {
inline constexpr const char* Ai = "Ai";
inline constexpr const char* Player = "Player";
}  // namespace Keltra::Vehicles::DriverType
