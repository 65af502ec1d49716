#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "framework/contracts/IVehicle.h"
#include "framework/events/EventArgs.h"
#include "gameflow/debug/DebugLabel.h"

namespace Keltra::Debugging {

// On-screen readout of the player's vehicle: velocity and speed, plus health and armor when the vehicle is a
// unit. Toggled by the console command "debug.vehicle"; shows nothing while the player is on foot.
class VehicleDebug : public Engine::Behaviour {
public:
    static constexpr const char* kObjectName = "Vehicle Debug";
    static constexpr const char* kCommand = "debug.vehicle";

    static inline Engine::Handle<Vehicles::IVehicle> currentVehicle;
    static inline Engine::Handle<Engine::GameObject> debugObject;

    // Start-up hook: follows the player into and out of vehicles and registers the toggle command.
    static void Init();
    // Console handler: shows the overlay when hidden, hides it when shown.
    static void OnDebugVehicle();
    // What the overlay shows now; empty without a vehicle.
    static std::string Text();

    const char* TypeName() const override { return "VehicleDebug"; }
    void OnEnable() override;
    void OnDisable() override;

private:
    static void OnEnteredVehicle(const Events::EventArgs<>* args);
    static void OnLeftVehicle();

    std::unique_ptr<DebugLabel> label_;
};

}  // namespace Keltra::Debugging
