#pragma once
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/math/Vector3.h"
#include "framework/contracts/INavigationProvider.h"

namespace Engine {
class GameObject;
}

namespace Keltra::Vehicles {

// The vehicle contract shared by the car and the helicopter. It lives here, below the vehicles, because
// trigger zones, the player registry, possession and the character work on vehicles through it. Obstacle,
// vehicle type and driver are exchanged as strings: obstacle "", "Player", "Vehicle", "Other"; type
// "Wheeled", "AirVertical"; driver "Ai", "Player".
class IVehicle {
public:
    virtual ~IVehicle() = default;

    // Raised with the vehicle when its scene object is destroyed, before anything else of its destruction.
    Engine::Signal<IVehicle*> OnDestroyed;

    virtual std::string GetName() = 0;
    virtual Engine::GameObject* GetGameObject() = 0;
    // Radius that must be free of units to spawn this vehicle.
    virtual float GetClearanceRadius() = 0;
    // Offsets in the vehicle's own frame where a leaving driver may be placed.
    virtual const std::vector<Engine::Vector3>& GetExitPoints() = 0;
    virtual void EnableAI() = 0;
    virtual void DisableAI() = 0;
    virtual void SetNavigationProvider(INavigationProvider* provider) = 0;
    virtual bool IsObstacleInTheWay() = 0;
    virtual std::string GetObstacleType() = 0;
    virtual std::string GetType() = 0;
    virtual std::string GetDriverType() = 0;
    // World velocity in units per second.
    virtual Engine::Vector3 GetVelocity() = 0;
};

}  // namespace Keltra::Vehicles
