#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"
#include "world/navigation/PathfindingManager.h"

namespace Keltra::Pathfinding {
class NavigationPathfindingPointProvider;
}

namespace Keltra::Direction {

class DirectionArrow;

// Route guidance: leads the player to one target at a time, a fixed position or a moving object
// ("DirectionSetTarget" with EventArgs<Vector3> or EventArgs<Transform*>; "DirectionClearTarget"). While a
// target is set the route polyline (player first, target last) is refreshed every kRefreshInterval s of game
// time: straight when the player is above `directPathHeight` or within kStraightDistance of the target, else
// through the city's "Roads.Player" network, one search at a time. An arrow from `directionArrowPrefab`
// hangs over the character, or over the vehicle the player drives.
//
// Lives on a persistent object and listens across scene loads; the road network exists only while "NewCity"
// is loaded. The state is class-wide, so the map and the missions ask through the static queries.
class DirectionManager : public Engine::Behaviour {
public:
    static constexpr float kRefreshInterval = 0.1f;
    static constexpr float kStraightDistance = 40.0f;
    static constexpr const char* kCitySceneName = "NewCity";
    static constexpr const char* kRoadNetwork = "Roads.Player";
    static constexpr Engine::Vector3 kUnparentedArrowPosition{0.0f, -10.0f, 0.0f};

    Engine::AssetRef directionArrowPrefab;
    float directPathHeight = 12.5f;

    const char* TypeName() const override { return "DirectionManager"; }
    static void Reflect(Engine::Reflector<DirectionManager>& r) {
        r.Field("directionArrowPrefab", &DirectionManager::directionArrowPrefab)
            .Field("directPathHeight", &DirectionManager::directPathHeight);
    }

    void Awake() override;
    void OnDestroy() override;

    static DirectionManager* Instance();
    static bool IsTargetSet();
    // The target object's position while it lives, else the fixed position ((0, 0, 0) for none).
    static Engine::Vector3 GetCurrentTargetPosition();
    static const std::vector<Engine::Vector3>& GetCurrentTargetPath();

    // Read by tests and the console.
    static bool IsPathfinding();
    static bool IsSearchInFlight();
    static bool HasRoadProvider();
    static bool IsDirectionArrowOn();
    // The live arrow, or nullptr.
    static DirectionArrow* SpawnedArrow();

    static void ResetForTesting();

private:
    void OnSetTarget(const Events::EventArgs<>* args);
    void OnClearTarget();
    void OnEnteredVehicle(const Events::EventArgs<>* args);
    void OnPlayerOnFoot();
    void OnLoadGameScene();
    void OnGameSceneLoaded(const Events::EventArgs<>* args);

    void StartPathfinding();
    Engine::Routine PathfindingRoutine();
    void RefreshPath();
    static void OnPathFound(uint64_t searchedTarget, bool success,
                            const Pathfinding::PathfindingManager::Path& path);

    void SpawnDirectionArrow();
    static void RemoveDirectionArrow();
};

}  // namespace Keltra::Direction
