#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "engine/render/Light.h"
#include "framework/helpers/TriggerCollider.h"
#include "world/buildings/GarageDoorRotated.h"

namespace Engine {
class Collider;
class Template;
}  // namespace Engine

namespace Keltra::Buildings {

// A garage that keeps one vehicle across runs. The door opens while the player is inside (on foot, or
// driving the parked vehicle) or something stands on the approach, and closes otherwise; the light follows
// the door. When the door shuts on a parked vehicle, the vehicle's template name and pose go to
// "VehicleStorage/<storageId>" and the vehicle is removed; when the door opens again, the stored vehicle
// is made again from its template at that pose. The file is kept, so the last stored vehicle comes back at
// every later run once the door opens.
class VehicleStorage : public Engine::Behaviour {
public:
    static constexpr const char* kFolder = "VehicleStorage";
    // Between the three fields of the file's one line (the ASCII unit separator).
    static constexpr char kSeparator = '\x1F';

    std::string storageId;
    Engine::Handle<TriggerCollider> storageVehicleTriggerCollider;
    Engine::Handle<TriggerCollider> storagePlayerTriggerCollider;
    Engine::Handle<TriggerCollider> openDoorTriggerCollider;
    Engine::Handle<GarageDoorRotated> garageDoor;
    Engine::Handle<Engine::Light> lightInside;

    bool vehicleInStorageZone = false;
    Engine::Handle<Engine::GameObject> vehicleObject;
    std::string vehicleName;
    Engine::Vector3 vehiclePosition;
    Engine::Vector3 vehicleRotation;
    bool playerInStorageZone = false;
    bool inOpenDoorZone = false;

    static void Reflect(Engine::Reflector<VehicleStorage>& r) {
        r.Field("storageId", &VehicleStorage::storageId)
            .Field("storageVehicleTriggerCollider", &VehicleStorage::storageVehicleTriggerCollider)
            .Field("storagePlayerTriggerCollider", &VehicleStorage::storagePlayerTriggerCollider)
            .Field("openDoorTriggerCollider", &VehicleStorage::openDoorTriggerCollider)
            .Field("garageDoor", &VehicleStorage::garageDoor)
            .Field("lightInside", &VehicleStorage::lightInside);
    }
    const char* TypeName() const override { return "VehicleStorage"; }

    void Awake() override;
    void OnDestroy() override;

    // Takes the pose of `vehicleObject`, writes the file; true when it was written.
    bool SaveStoredVehicle();
    bool restoring() const { return restoring_; }
    // "ID door=ANGLE STATE parked=BOOL name=NAME vehicle=x,y,z|none".
    std::string Describe() const;

    std::string FilePath() const { return std::string(kFolder) + "/" + storageId; }

    // The file's line: name, the position and the angles as {"x":..,"y":..,"z":..}.
    static std::string ComposeLine(const std::string& name, Engine::Vector3 position, Engine::Vector3 angles);
    // False, with the outputs untouched, unless the line has three fields, a name and two readable vectors.
    static bool ParseLine(const std::string& line, std::string& name, Engine::Vector3& position,
                          Engine::Vector3& angles);
    // Every storage of the scene, in creation order, joined by "; " (value "garages").
    static std::string DescribeAll();
    static void ResetForTesting();

private:
    // Connects the zones' and the door's notifications, or disconnects them.
    void Subscribe(bool on);
    void OnParkingEntered(Engine::Collider* other);
    void OnParkingLeft();
    void OnInteriorEntered(Engine::Collider* other);
    void OnInteriorLeft();
    void OnApproachEntered(Engine::Collider* other);
    void OnApproachLeft();
    void OnDoorClosed();
    void UpdateDoorState();
    void SetLight(bool on);
    void RestoreVehicle();
    void LoadStoredVehicle();
    void OnTemplateArrived(const std::shared_ptr<Engine::Template>& tpl);

    // A restore waits for the template; zone changes meanwhile must not start a second one.
    bool restoring_ = false;
};

}  // namespace Keltra::Buildings
