#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "framework/events/EventArgs.h"

namespace Keltra::Spawning {

// A named place to teleport to: a fixed position, or (when `transform` is set) wherever that object is.
struct TeleportPoint {
    std::string name;
    Engine::Vector3 position;
    Engine::Handle<Engine::Transform> transform;

    // A point set to follow an object; once the object is gone it leads nowhere.
    bool Follows() const { return transform.WasSet(); }

    static void Reflect(Engine::Reflector<TeleportPoint>& r) {
        r.Field("name", &TeleportPoint::name)
            .Field("position", &TeleportPoint::position)
            .Field("transform", &TeleportPoint::transform);
    }
};

// The developer teleport: console command "tp NAME" (development builds) puts the player's vehicle, or the
// character on foot, one unit above the first point so named. Route guidance's target is kept as the
// point "GoTo" ("DirectionSetTarget" with EventArgs<Vector3> or EventArgs<Transform*>;
// "DirectionClearTarget"). The command exists while the manager does.
class TeleportManager : public Engine::Behaviour {
public:
    static constexpr const char* kGoToPointName = "GoTo";

    std::vector<TeleportPoint> teleportationPoints;
    int goToPointIndex = -1;

    static void Reflect(Engine::Reflector<TeleportManager>& r) {
        r.Field("teleportationPoints", &TeleportManager::teleportationPoints);
    }
    const char* TypeName() const override { return "TeleportManager"; }

    void Awake() override;
    void OnDestroy() override;

    void OnTpCommand(const std::vector<std::string>& args);
    void OnDirectionSetTarget(const Events::EventArgs<>* args);
    void OnDirectionClearTarget();
};

}  // namespace Keltra::Spawning
