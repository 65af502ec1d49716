/*
 * Lets a developer inspect, spawn and set driving cars from the console. Each handler checks its
 * arguments first, then finds or creates the car and reports the outcome in the log. The spawn and
 * AI commands both go through StartAi, which gives the car its source of goals before switching
 * the AI on. The report path only reads: Info finds the object by name and picks the Describe that
 * fits its component.
 */
#include "vehicles/wheeled/VehicleCommands.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Template.h"
#include "framework/assetloading/ObjectDictionary.h"
#include "framework/contracts/Player.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "vehicles/air/AirVerticalVehicle.h"
#include "vehicles/wheeled/WheeledVehicle.h"
#include "world/map/MapManager.h"
#include "world/navigation/NavPointNavigationProvider.h"
#include "world/navigation/NavigationManager.h"

namespace Keltra::Vehicles {

namespace {
const Logs::Log& log() {
    // Built on first use, so it does not depend on the order in which static objects of other
    // sources are created.
    static const Logs::Log instance("VehicleCommands");
    return instance;
}
const char* OnOff(bool value) {
    return value ? "on" : "off";
}
const char* YesNo(bool value) {
    return value ? "yes" : "no";
}
std::string Vec(const Engine::Vector3& v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}
// Accepts the text only if the whole of it is a number: "12.5" passes, while "12.5m" stops after 4
// of 5 characters and fails. stof throws on empty or out-of-range text, which also ends as false.
// After a failure `out` may already hold the part that was read, so callers must not use it.
bool ParseFloat(const std::string& text, float& out) {
    try {
        size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}
// Null means either that no object has the name or that the object is no car; callers report both
// as not found.
WheeledVehicle* FindCar(const std::string& name) {
    Engine::GameObject* object = Engine::GameObject::Find(name);
    return object ? object->GetComponent<WheeledVehicle>() : nullptr;
}
}  // namespace

void VehicleCommands::Register() {
#ifndef TOLVARAN_RELEASE
    Commands::CommandConsole::RegisterCommand("vehicle.info", &OnVehicleInfo, "vehicle.info NAME");
    Commands::CommandConsole::RegisterCommand("vehicle.ai", &OnVehicleAi, "vehicle.ai NAME [NETWORK]");
    Commands::CommandConsole::RegisterCommand("vehicle.spawn", &OnVehicleSpawn,
                                              "vehicle.spawn TEMPLATE NAME X Y Z [NETWORK]");
    // The lambda works the speed out each time it is called, so no car pointer is held between
    // readings.
    Commands::CommandConsole::RegisterValue("vehicle.speed", [] { return std::to_string(PossessedSpeed()); });
#endif
}

float VehicleCommands::PossessedSpeed() {
    // The cast gives null both on foot and in a vehicle of another kind, so a helicopter reads as
    // 0 here.
    auto* car = dynamic_cast<WheeledVehicle*>(Player::currentVehicle.Get());
    return car && car->isPossessed ? car->currentSpeed : 0.0f;
}

float VehicleCommands::LiveSpeed(WheeledVehicle& car) {
    // The car measures itself only while someone drives it; a car left rolling is read from its motion.
    const Engine::Vector3 velocity = car.GetVelocity();
    const float speed = velocity.magnitude();
    // The size is that of the whole velocity, sideways and vertical motion included; the heading
    // only decides the sign. A car facing +z that moves at (0, 0, -5) is at 180 degrees and reads
    // -5, while a slide at exactly 90 degrees stays positive.
    return Engine::Vector3::Angle(car.transform()->forward(), velocity) > 90.0f ? -speed : speed;
}

// Takes the speed from LiveSpeed and not from `currentSpeed`, so a car rolling without a driver
// does not show an old value. The rest is read straight from the car's fields.
std::string VehicleCommands::Describe(WheeledVehicle& car) {
    return "vehicle " + car.gameObject()->name + " position=" + Vec(car.transform()->position()) +
           " speed=" + std::to_string(LiveSpeed(car)) + " physics=" + OnOff(car.physicsEnabled) +
           " driver=" + car.driverType + " ai=" + OnOff(car.aiEnabled) + " braking=" + YesNo(car.isBraking) +
           " health=" + std::to_string(car.currentHealth) + " armor=" + std::to_string(car.currentArmor) +
           " state=" + car.DamageState() + " goal=" + Vec(car.targetPosition) +
           " obstacle=" + YesNo(car.isObstacleInTheWay) + " obstacleType=" + car.obstacleType +
           " reversing=" + YesNo(car.reversing) + " stuck=" + std::to_string(car.stuckTicks) +
           " rate=" + std::to_string(car.refreshRate);
}

std::string VehicleCommands::Describe(AirVerticalVehicle& helicopter) {
    return "vehicle " + helicopter.gameObject()->name +
           " position=" + Vec(helicopter.transform()->position()) + " rotor=" + helicopter.RotorState() +
           " rpm=" + std::to_string(helicopter.currentRotorRpm) +
           " lift=" + std::to_string(helicopter.liftAxis) +
           " health=" + std::to_string(helicopter.currentHealth);
}

std::string VehicleCommands::Info(const std::string& name) {
    Engine::GameObject* object = Engine::GameObject::Find(name);
    // The car is tried first, so an object carrying both components would be described as a car.
    if (WheeledVehicle* car = object ? object->GetComponent<WheeledVehicle>() : nullptr)
        return Describe(*car);
    if (auto* helicopter = object ? object->GetComponent<AirVerticalVehicle>() : nullptr)
        return Describe(*helicopter);
    return "vehicle " + name + " not found";
}

bool VehicleCommands::StartAi(WheeledVehicle& car, const std::string& network) {
    if (network.empty()) {
        // The flag is cleared after the call, so whatever the call leaves in it, the car ends up
        // marked as having no provider and wanders.
        car.SetOwnedNavigationProvider(nullptr);
        car.navigationProviderSet = false;
    } else {
        const Engine::Vector2Int cell = ::MapManager::PositionToMapFragment(car.transform()->position());
        // The waypoint is looked up before the car is touched. That order is what lets a failure
        // leave the previous provider and AI state as they were.
        const uint32_t start = Navigation::NavigationManager::GetRandomNavPointIndexOnFragment(network, cell);
        if (start == Navigation::NavigationManager::InvalidIndex) {
            log().Warning("no waypoint of network '" + network + "' in the cell of " + car.gameObject()->name,
                          "vehicle.ai");
            return false;
        }
        car.SetOwnedNavigationProvider(
            std::make_unique<Navigation::NavPointNavigationProvider>(network, start));
    }
    // Comes last, so the AI finds its source of goals already in place.
    car.EnableAI();
    return true;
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

void VehicleCommands::OnVehicleAi(const std::vector<std::string>& args) {
    if (args.empty()) {
        log().Warning("usage: vehicle.ai NAME [NETWORK]", "vehicle.ai");
        return;
    }
    WheeledVehicle* car = FindCar(args[0]);
    if (!car) {
        log().Warning("vehicle " + args[0] + " not found", "vehicle.ai");
        return;
    }
    // StartAi logs its own reason when it fails, so there is no second line for that case here.
    if (StartAi(*car, args.size() > 1 ? args[1] : std::string()))
        log().Info("vehicle " + args[0] + " drives itself" + (args.size() > 1 ? " on " + args[1] : ""));
}

void VehicleCommands::OnVehicleSpawn(const std::vector<std::string>& args) {
    Engine::Vector3 at;
    // The count is tested first and the conditions stop at the first failure, so args[2] to
    // args[4] are read only when they exist.
    if (args.size() < 5 || !ParseFloat(args[2], at.x) || !ParseFloat(args[3], at.y) ||
        !ParseFloat(args[4], at.z)) {
        log().Warning("usage: vehicle.spawn TEMPLATE NAME X Y Z [NETWORK]", "vehicle.spawn");
        return;
    }
    const std::string templateName = args[0];
    const std::string name = args[1];
    const std::string network = args.size() > 5 ? args[5] : std::string();
    // The lambda holds copies of the names and the position, so it stays valid even if the
    // template arrives after this method has returned. There are two separate failures: a false
    // result means the name is unknown, while a known template that fails to load reaches the
    // lambda as null.
    const bool known = ::ObjectDictionary::LoadGetObject(
        templateName, [templateName, name, network, at](std::shared_ptr<Engine::Template> asset) {
            if (!asset) {
                log().Warning("template " + templateName + " could not be loaded", "vehicle.spawn");
                return;
            }
            Engine::GameObject* object = Engine::Instantiate(*asset, at, Engine::Quaternion::identity());
            WheeledVehicle* car = object->GetComponent<WheeledVehicle>();
            // Whether the template is a car is known only from the created object, so a wrong one
            // has to be destroyed again.
            if (!car) {
                log().Warning(templateName + " is no car", "vehicle.spawn");
                Engine::Object::Destroy(object);
                return;
            }
            // Named before StartAi, whose warning quotes the object's name.
            object->name = name;
            // Before its first frame, as traffic does: the car faces its first goal when it starts.
            if (!StartAi(*car, network)) {
                // A car that found no waypoint is removed, so a failed command leaves no parked
                // car behind.
                Engine::Object::Destroy(object);
                return;
            }
            log().Info("vehicle " + name + " spawned");
        });
    if (!known) log().Warning("no object template named " + templateName, "vehicle.spawn");
}

}  // namespace Keltra::Vehicles
