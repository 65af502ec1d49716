#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"
#include "world/navigation/NavPoint.h"

namespace Keltra::Navigation {

// The scene's waypoint networks. On creation it indexes the baked records by network and by map cell; then it
// places a NavPoint object for every waypoint of a cell while that cell's fragment is on, and answers the
// movers' queries by network name and waypoint index.
//
// Baked records, as scene data on the component:
//
//     {"type": "NavigationManager", "navPointPrefab": "NavPointPrefab", "savedNavPoints": [
//         {"networkId": "Roads", "index": 1, "position": [-145, 0, 0], "availableRadius": 2,
//          "connectedPointsIndexes": [2]}, ...]}
//
// `index` is unique within its network; links are one-way, so a two-way link is listed on both ends.
//
// The indexes belong to the live manager: with none, every query answers with the reserved values.
class NavigationManager : public Engine::Behaviour {
public:
    struct sNavPoint {
        Engine::Vector3 position;
        uint32_t index = 0;
        std::string networkId;
        float availableRadius = 0.0f;
        std::vector<uint32_t> connectedPointsIndexes;
        // The placed waypoint; main thread only (the path search reads copies without it).
        Engine::Handle<NavPoint> navPointRef;

        static void Reflect(Engine::Reflector<sNavPoint>& r);
    };

    static constexpr uint32_t InvalidIndex = 0xFFFFFFFFu;
    static const Engine::Vector3 InvalidPosition;
    static constexpr float InvalidRadius = 0.0f;

    Engine::AssetRef navPointPrefab;
    // Emptied once indexed.
    std::vector<sNavPoint> savedNavPoints;

    const char* TypeName() const override { return "NavigationManager"; }
    static void Reflect(Engine::Reflector<NavigationManager>& r);

    void Awake() override;
    void OnDestroy() override;

    // The live manager, or nullptr.
    static NavigationManager* Instance();

    static bool IsValidNavPointIndex(const std::string& network, uint32_t index);
    static bool IsNavPointLoadedByIndex(const std::string& network, uint32_t index);
    static NavPoint* GetNavPointRefByIndex(const std::string& network, uint32_t index);
    // False, and an all-zero record, when the waypoint is not valid.
    static bool GetNavPointDataByIndex(const std::string& network, uint32_t index, sNavPoint& record);
    static Engine::Vector3 GetNavPointPositionByIndex(const std::string& network, uint32_t index);
    static float GetNavPointRadiusByIndex(const std::string& network, uint32_t index);
    // The network's records in baked order, or nullptr for an unknown network.
    static const std::vector<sNavPoint>* GetAllNetworkNavPoints(const std::string& network);
    static bool HasFragmentNavPoints(const std::string& network, Engine::Vector2Int cell);
    static uint32_t GetRandomNavPointIndexOnFragment(const std::string& network, Engine::Vector2Int cell);
    static uint32_t GetRandomNavPointIndexFromLoadedFragments(const std::string& network);
    static uint32_t GetRandomConnectedNavPointIndexByIndex(const std::string& network, uint32_t index);

    // Network names, sorted, and how many waypoints of one are placed (debug values).
    static std::vector<std::string> GetNetworkNames();
    static int GetPlacedNavPointCount(const std::string& network);

    // The cells whose waypoints are placed, in the order they came on.
    const std::vector<Engine::Vector2Int>& navPointEnableStatusGrid() const { return enabledCells_; }

private:
    struct NetworkPoints {
        std::vector<sNavPoint> points;
        std::unordered_map<uint32_t, std::size_t> byIndex;
    };
    using CellIndexes = std::unordered_map<Engine::Vector2Int, std::vector<uint32_t>>;

    static sNavPoint* FindRecord(const std::string& network, uint32_t index);

    void InitNavigation();
    void LoadSavedNavPointData();
    void OnFragmentLoading(const Events::EventArgs<>* args);
    void OnFragmentUnloading(const Events::EventArgs<>* args);
    void LoadNavPointsOnFragment(Engine::Vector2Int cell);
    void UnloadNavPointsOnFragment(Engine::Vector2Int cell);
    bool IsCellEnabled(Engine::Vector2Int cell) const;
    void PlaceNavPoint(sNavPoint& record, Engine::Transform* parent);

    bool isInstance_ = false;
    std::map<std::string, NetworkPoints> navPointNetworks_;
    std::map<std::string, CellIndexes> navPointNetworksGrid_;
    std::vector<Engine::Vector2Int> enabledCells_;
};

}  // namespace Keltra::Navigation
