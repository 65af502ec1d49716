#include "vehicles/wheeled/VehicleCommands.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "framework/contracts/Player.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "vehicles/air/AirVerticalVehicle.h"
#include "vehicles/wheeled/WheeledVehicle.h"

namespace Keltra::Vehicles {

namespace {
const Logs::Log& log() {
    static const Logs::Log instance("VehicleCommands");
    return instance;
}
const char* OnOff(bool value) {
    return value ? "on" : "off";
}
}  // namespace

void VehicleCommands::Register() {
#ifndef TOLVARAN_RELEASE
    Commands::CommandConsole::RegisterCommand("vehicle.info", &OnVehicleInfo, "vehicle.info NAME");
    Commands::CommandConsole::RegisterValue("vehicle.speed", [] { return std::to_string(PossessedSpeed()); });
#endif
}

float VehicleCommands::PossessedSpeed() {
    auto* car = dynamic_cast<WheeledVehicle*>(Player::currentVehicle.Get());
    return car && car->isPossessed ? car->currentSpeed : 0.0f;
}

float VehicleCommands::LiveSpeed(WheeledVehicle& car) {
    // The car measures itself only while someone drives it; a car left rolling is read from its motion.
    const Engine::Vector3 velocity = car.GetVelocity();
    const float speed = velocity.magnitude();
    return Engine::Vector3::Angle(car.transform()->forward(), velocity) > 90.0f ? -speed : speed;
}

std::string VehicleCommands::Describe(WheeledVehicle& car) {
    const Engine::Vector3 p = car.transform()->position();
    return "vehicle " + car.gameObject()->name + " position=" + std::to_string(p.x) + "," +
           std::to_string(p.y) + "," + std::to_string(p.z) + " speed=" + std::to_string(LiveSpeed(car)) +
           " physics=" + OnOff(car.physicsEnabled) + " driver=" + car.driverType +
           " ai=" + OnOff(car.aiEnabled) + " braking=" + (car.isBraking ? "yes" : "no") +
           " health=" + std::to_string(car.currentHealth);
}

std::string VehicleCommands::Describe(AirVerticalVehicle& helicopter) {
    const Engine::Vector3 p = helicopter.transform()->position();
    return "vehicle " + helicopter.gameObject()->name + " position=" + std::to_string(p.x) + "," +
           std::to_string(p.y) + "," + std::to_string(p.z) + " rotor=" + helicopter.RotorState() +
           " rpm=" + std::to_string(helicopter.currentRotorRpm) +
           " lift=" + std::to_string(helicopter.liftAxis) +
           " health=" + std::to_string(helicopter.currentHealth);
}

std::string VehicleCommands::Info(const std::string& name) {
    Engine::GameObject* object = Engine::GameObject::Find(name);
    if (WheeledVehicle* car = object ? object->GetComponent<WheeledVehicle>() : nullptr)
        return Describe(*car);
    if (auto* helicopter = object ? object->GetComponent<AirVerticalVehicle>() : nullptr)
        return Describe(*helicopter);
    return "vehicle " + name + " not found";
}

void VehicleCommands::OnVehicleInfo(const std::vector<std::string>& args) {
#ifndef TOLVARAN_RELEASE
    if (args.empty()) {
        log().Warning("usage: vehicle.info NAME", "vehicle.info");
        return;
    }
    log().Info(Info(args[0]));
#else
    (void)args;
#endif
}

}  // namespace Keltra::Vehicles
