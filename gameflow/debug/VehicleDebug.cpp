/*
 * Tracks the vehicle the player is in and shows its motion and condition on screen on request.
 * Events keep currentVehicle up to date, while the console command creates or destroys the object
 * whose component owns the label. The two are independent, and they meet in Text, which the label
 * calls when it draws.
 */
#include "gameflow/debug/VehicleDebug.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/Listener.h"
#include "framework/logs/CommandConsole.h"
#include "framework/units/IUnit.h"

namespace Keltra::Debugging {

TOLVARAN_COMPONENT(VehicleDebug, "VehicleDebug");

using Events::EventSystem;
using Events::Listener;

void VehicleDebug::Init() {
    // These listeners work whether or not the readout is shown, so switching it on in the middle
    // of a drive finds the vehicle already known.
    EventSystem::RegisterEventListener(GameEvent::EnteredVehicle,
                                       Listener::Of(&VehicleDebug::OnEnteredVehicle));
    EventSystem::RegisterEventListener(GameEvent::LeftVehicle, Listener::Of(&VehicleDebug::OnLeftVehicle));
    Commands::CommandConsole::RegisterCommand(
        kCommand, [](const std::vector<std::string>&) { OnDebugVehicle(); }, kCommand);
}

void VehicleDebug::OnEnteredVehicle(const Events::EventArgs<>* args) {
    // Arguments of another type give null and leave the tracked vehicle as it was.
    if (auto* entered = Events::ArgsAs<Events::EventArgs<Vehicles::IVehicle*>>(args))
        currentVehicle = entered->value;
}

void VehicleDebug::OnLeftVehicle() {
    currentVehicle = {};
}

void VehicleDebug::OnDebugVehicle() {
    if (auto* shown = debugObject.Get()) {
        Engine::Object::Destroy(shown);
        debugObject = {};
        return;
    }
    auto* object = Engine::GameObject::Create(kObjectName);
    object->AddComponent<VehicleDebug>();
    debugObject = object;
}

std::string VehicleDebug::Text() {
    Vehicles::IVehicle* vehicle = currentVehicle.Get();
    // An empty string makes DebugLabel skip its window for that frame.
    if (!vehicle) return "";
    Engine::Vector3 velocity = vehicle->GetVelocity();
    // A velocity of (3, 0, 4) prints as "(3.00, 0.00, 4.00)" with magnitude "5.00".
    std::string text = "Velocity: " + DebugLabel::FormatVector(velocity) +
                       "\nMagnitude: " + DebugLabel::FormatNumber(velocity.magnitude());
    // A vehicle need not be a unit; the cast gives null for one that is not, and the health and
    // armor lines are left out.
    if (auto* unit = dynamic_cast<Units::IUnit*>(vehicle)) {
        text += "\nHealth: " + std::to_string(unit->GetHealth());
        text += "\nArmor: " + std::to_string(unit->GetArmor());
    }
    return text;
}

void VehicleDebug::OnEnable() {
    label_ = std::make_unique<DebugLabel>(&VehicleDebug::Text);
}

void VehicleDebug::OnDisable() {
    label_.reset();
}

}  // namespace Keltra::Debugging
