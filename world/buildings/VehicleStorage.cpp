/*
 * Keeps a garage's vehicle as one line of text while the door is shut and as a live object while
 * it is open. Trigger zones set flags, and UpdateDoorState turns the flags into door, light and
 * restore calls. The door's Closed signal saves the vehicle and then destroys it; the next opening
 * asks for its template and instantiates it when that arrives. Name and pose stay in the fields
 * between the two, so the file is read just once, in Awake.
 */
#include "world/buildings/VehicleStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/StaticResets.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "framework/assetloading/ObjectDictionary.h"
#include "framework/contracts/IVehicle.h"
#include "framework/logs/Log.h"
#include "framework/storage/FileStorage.h"

namespace Keltra::Buildings {

TOLVARAN_COMPONENT(VehicleStorage, "VehicleStorage");

using Storage::Files::FileStorage;

namespace {

const Logs::Log log("VehicleStorage");
constexpr const char* kPlayerDriver = "Player";

// A function-local static is built on first use, so it doesn't depend on the order of static
// initialisation. Handles let a destroyed storage read as null.
std::vector<Engine::Handle<VehicleStorage>>& Storages() {
    static std::vector<Engine::Handle<VehicleStorage>> storages;
    return storages;
}

std::string VectorJson(Engine::Vector3 v) {
    Engine::Json j = Engine::Json::object();
    j["x"] = v.x;
    j["y"] = v.y;
    j["z"] = v.z;
    return j.dump();
}

// An object with number members "x", "y" and "z", in any order; anything else is refused.
bool ReadVector(const std::string& text, Engine::Vector3& out) {
    // With exceptions off, unreadable text gives a value that is no object, so the next check
    // refuses it too.
    const Engine::Json j = Engine::Json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    float parts[3];
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto it = j.find(names[i]);
        if (it == j.end() || !it->is_number()) return false;
        const double v = it->get<double>();
        // The bound lies well inside float's range, so the narrowing below can't overflow.
        if (!std::isfinite(v) || std::fabs(v) > 1e30) return false;
        parts[i] = static_cast<float>(v);
    }
    out = {parts[0], parts[1], parts[2]};
    return true;
}

// Maps an angle into 0 up to but not including 360: 725 gives 5, and -90 gives 270. A tiny
// negative such as -0.000001 rounds to exactly 360 when 360 is added, which the last line turns
// into 0.
float Degrees360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

// Prints at most one decimal and drops a zero one: 92 gives "92". A value like -0.04 prints as
// "-0.0", is cut to "-0" and comes out as "0".
std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::round(v * 10.0f) / 10.0f);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s == "-0" ? "0" : s;
}

Vehicles::IVehicle* VehicleOf(Engine::GameObject* object) {
    return object ? object->GetComponent<Vehicles::IVehicle>() : nullptr;
}

}  // namespace

void VehicleStorage::Awake() {
    Storages().emplace_back(this);
    Subscribe(true);
    SetLight(false);
    // Only fills in name and pose; the vehicle itself is made when the door is first told to open.
    LoadStoredVehicle();
}

void VehicleStorage::OnDestroy() {
    auto& list = Storages();
    // Handles that have already gone null are swept out along with this one.
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [this](const Engine::Handle<VehicleStorage>& h) { return !h || h.Get() == this; }),
        list.end());
    Subscribe(false);
}

// Connecting and disconnecting walk the same table, so a zone added there is also released on
// destruction. Triggers that aren't set are skipped.
void VehicleStorage::Subscribe(bool on) {
    auto hook = [this, on](auto& notification, auto method) {
        if (on)
            notification.Connect(this, method);
        else
            notification.Disconnect(this, method);
    };
    struct Zone {
        TriggerCollider* trigger;
        void (VehicleStorage::*entered)(Engine::Collider*);
        void (VehicleStorage::*left)();
    };
    const Zone zones[] = {
        {storageVehicleTriggerCollider.Get(), &VehicleStorage::OnParkingEntered,
         &VehicleStorage::OnParkingLeft},
        {storagePlayerTriggerCollider.Get(), &VehicleStorage::OnInteriorEntered,
         &VehicleStorage::OnInteriorLeft},
        {openDoorTriggerCollider.Get(), &VehicleStorage::OnApproachEntered, &VehicleStorage::OnApproachLeft},
    };
    for (const Zone& zone : zones) {
        if (!zone.trigger) continue;
        hook(zone.trigger->Entered, zone.entered);
        hook(zone.trigger->Left, zone.left);
    }
    // Storing hangs on the end of the closing movement, so the vehicle doesn't vanish while the
    // door is still moving.
    if (GarageDoorRotated* door = garageDoor.Get()) hook(door->Closed, &VehicleStorage::OnDoorClosed);
}

void VehicleStorage::OnApproachEntered(Engine::Collider*) {
    inOpenDoorZone = true;
    UpdateDoorState();
}

void VehicleStorage::OnApproachLeft() {
    inOpenDoorZone = false;
    UpdateDoorState();
}

void VehicleStorage::OnInteriorEntered(Engine::Collider*) {
    playerInStorageZone = true;
    UpdateDoorState();
}

void VehicleStorage::OnInteriorLeft() {
    playerInStorageZone = false;
    UpdateDoorState();
}

void VehicleStorage::OnParkingEntered(Engine::Collider* other) {
    Vehicles::IVehicle* vehicle = other ? other->GetComponentInParent<Vehicles::IVehicle>() : nullptr;
    if (!vehicle) return;
    // The latest vehicle to enter replaces the one tracked before. Its name doubles as the
    // template key for a later restore.
    vehicleObject = vehicle->GetGameObject();
    vehicleName = vehicle->GetName();
    vehicleInStorageZone = true;
    // A player at the wheel counts as inside, which keeps the door from shutting on the car being
    // parked.
    if (vehicle->GetDriverType() == kPlayerDriver) playerInStorageZone = true;
    UpdateDoorState();
}

void VehicleStorage::OnParkingLeft() {
    vehicleInStorageZone = false;
    // A stored (destroyed) vehicle keeps its name, so the door can bring it back.
    if (Engine::GameObject* object = vehicleObject.Get(); object && !object->IsDestroyPending()) {
        // The vehicle left alive, so its name is forgotten; kept, it would let RestoreVehicle make
        // a copy once that vehicle is destroyed elsewhere.
        vehicleName.clear();
        if (Vehicles::IVehicle* vehicle = VehicleOf(object);
            vehicle && vehicle->GetDriverType() == kPlayerDriver)
            playerInStorageZone = false;
    }
    UpdateDoorState();
}

// Runs after every zone change, often with the same outcome. That works because the door ignores a
// command it is already following and RestoreVehicle has its own guards.
void VehicleStorage::UpdateDoorState() {
    GarageDoorRotated* door = garageDoor.Get();
    if (playerInStorageZone || inOpenDoorZone) {
        if (door) door->Open();
        SetLight(true);
        RestoreVehicle();
    } else {
        SetLight(false);
        if (door) door->Close();
    }
}

void VehicleStorage::SetLight(bool on) {
    if (Engine::Light* light = lightInside.Get()) light->SetEnabled(on);
}

void VehicleStorage::OnDoorClosed() {
    Engine::GameObject* object = vehicleObject.Get();
    // The door also closes on an empty garage, and a vehicle already being destroyed must not be
    // saved again.
    if (!vehicleInStorageZone || !object || object->IsDestroyPending()) return;
    // The save comes first: if the write fails, the vehicle stays instead of being lost.
    if (SaveStoredVehicle())
        Engine::Object::Destroy(object);
    else
        log.Error("could not store '" + vehicleName + "' in '" + FilePath() + "'; it stays in the garage",
                  "OnDoorClosed");
}

bool VehicleStorage::SaveStoredVehicle() {
    Engine::GameObject* object = vehicleObject.Get();
    // An empty name would make a line that ParseLine refuses, and an empty id would make the path
    // end at the folder.
    if (!object || vehicleName.empty() || storageId.empty()) return false;
    const Engine::Transform* t = object->transform();
    vehiclePosition = t->position();
    const Engine::Vector3 e = t->eulerAngles();
    vehicleRotation = {Degrees360(e.x), Degrees360(e.y), Degrees360(e.z)};
    if (!FileStorage::DirectoryExists(kFolder) && !FileStorage::CreateDirectory(kFolder)) return false;
    return FileStorage::SaveString(FilePath(), ComposeLine(vehicleName, vehiclePosition, vehicleRotation));
}

void VehicleStorage::RestoreVehicle() {
    if (vehicleName.empty() || restoring_) return;
    // A vehicle still alive, in the garage or outside, blocks a second copy; one pending
    // destruction counts as gone.
    if (Engine::GameObject* object = vehicleObject.Get(); object && !object->IsDestroyPending()) return;
    // Set before the request, because a callback that runs inside LoadGetObject clears it; set
    // afterwards, it would stay true and block later restores.
    restoring_ = true;
    // The storage can be destroyed while the template loads, so the callback holds a handle and
    // not `this`.
    Engine::Handle<VehicleStorage> self(this);
    const std::string name = vehicleName;
    const bool known = ::ObjectDictionary::LoadGetObject(name, [self](std::shared_ptr<Engine::Template> tpl) {
        if (VehicleStorage* storage = self.Get(); storage && !storage->IsDestroyPending())
            storage->OnTemplateArrived(tpl);
    });
    if (!known) {
        restoring_ = false;
        log.Warning("no template '" + name + "' to restore in '" + storageId + "'", "RestoreVehicle");
    }
}

void VehicleStorage::OnTemplateArrived(const std::shared_ptr<Engine::Template>& tpl) {
    // Cleared on success and failure alike, so a later zone change can try again after a failed
    // load.
    restoring_ = false;
    if (!tpl) {
        log.Warning(
            "the template '" + vehicleName + "' did not load; nothing restored in '" + storageId + "'",
            "RestoreVehicle");
        return;
    }
    // Checked again because another vehicle may have been parked during the wait.
    if (Engine::GameObject* object = vehicleObject.Get(); object && !object->IsDestroyPending()) return;
    vehicleObject = Engine::Instantiate(*tpl, vehiclePosition, Engine::Quaternion::Euler(vehicleRotation));
}

void VehicleStorage::LoadStoredVehicle() {
    if (storageId.empty() || !FileStorage::FileExists(FilePath())) return;
    std::string line;
    if (!FileStorage::ReadString(FilePath(), line)) {
        log.Warning("'" + FilePath() + "' cannot be read; nothing to restore", "LoadStoredVehicle");
        return;
    }
    // A refused line leaves vehicleName as it was, so a damaged file can't start a restore with
    // half-read data.
    if (!ParseLine(line, vehicleName, vehiclePosition, vehicleRotation))
        log.Warning("'" + FilePath() + "' is not a stored vehicle; nothing to restore", "LoadStoredVehicle");
}

std::string VehicleStorage::ComposeLine(const std::string& name, Engine::Vector3 position,
                                        Engine::Vector3 angles) {
    return name + kSeparator + VectorJson(position) + kSeparator + VectorJson(angles);
}

// Splits off at most three fields and ignores what follows a third separator. The vectors are read
// into locals and the outputs assigned last, so a bad third field can't leave a new name with an
// old pose.
bool VehicleStorage::ParseLine(const std::string& line, std::string& name, Engine::Vector3& position,
                               Engine::Vector3& angles) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < 3) {
        const size_t end = line.find(kSeparator, start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    Engine::Vector3 p, a;
    if (fields.size() < 3 || fields[0].empty() || !ReadVector(fields[1], p) || !ReadVector(fields[2], a))
        return false;
    name = fields[0];
    position = p;
    angles = a;
    return true;
}

std::string VehicleStorage::Describe() const {
    const GarageDoorRotated* door = garageDoor.Get();
    // Without a door the report reads angle 0 and "closed".
    std::string text = storageId + " door=" + Number(door ? door->LeafAngle() : 0.0f) + " " +
                       (door ? door->StateName() : "closed") +
                       " parked=" + (vehicleInStorageZone ? "true" : "false") +
                       " name=" + (vehicleName.empty() ? "-" : vehicleName) + " vehicle=";
    const Engine::GameObject* object = vehicleObject.Get();
    if (!object || object->IsDestroyPending()) return text + "none";
    // Rounded first, so a car settled a hair below the ground reads 0.00, not -0.00.
    auto cm = [](float v) { return std::round(v * 100.0f) / 100.0f + 0.0f; };
    const Engine::Vector3 p = object->transform()->position();
    char at[96];
    std::snprintf(at, sizeof at, "%.2f,%.2f,%.2f", cm(p.x), cm(p.y), cm(p.z));
    return text + at;
}

std::string VehicleStorage::DescribeAll() {
    std::string text;
    for (const auto& handle : Storages()) {
        const VehicleStorage* storage = handle.Get();
        if (!storage) continue;
        if (!text.empty()) text += "; ";
        text += storage->Describe();
    }
    return text;
}

void VehicleStorage::ResetForTesting() {
    Storages().clear();
}
TOLVARAN_STATIC_RESET(&VehicleStorage::ResetForTesting);

}  // namespace Keltra::Buildings
