#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/math/Vector3.h"
#include "framework/contracts/INavigationProvider.h"

namespace Engine {
class GameObject;
}

namespace Keltra::Vehicles {

// The vehicle contract of the car and the helicopter, as traffic, possession, garages, police, missions and
// the HUD see them. Obstacle, vehicle type and driver travel as strings: obstacles "", "Player", "Vehicle",
// "Other"; types "Wheeled", "AirVertical"; drivers "Ai", "Player".
class IVehicle {
public:
    virtual ~IVehicle() = default;

    // Raised with the vehicle when its scene object is destroyed, before the rest of its destruction runs.
    virtual Engine::Signal<IVehicle*>& OnDestroyed() = 0;
    virtual std::string GetName() const = 0;
    virtual Engine::GameObject* GetGameObject() const = 0;
    // Radius that must be free of units to spawn the vehicle.
    virtual float GetClearanceRadius() const = 0;
    // Offsets in the vehicle's own frame where a leaving driver may be placed.
    virtual const std::vector<Engine::Vector3>& GetExitPoints() const = 0;
    virtual void EnableAI() = 0;
    virtual void DisableAI() = 0;
    virtual void SetNavigationProvider(std::shared_ptr<INavigationProvider> provider) = 0;
    virtual bool IsObstacleInTheWay() const = 0;
    virtual std::string GetObstacleType() const = 0;
    virtual std::string GetType() const = 0;
    virtual std::string GetDriverType() const = 0;
    // World velocity in units per second.
    virtual Engine::Vector3 GetVelocity() const = 0;
};

}  // namespace Keltra::Vehicles
