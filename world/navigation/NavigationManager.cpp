/*
 * Turns the baked waypoint records into two lookups, by network and index and by network and map
 * cell, and places objects for the waypoints of the cells that are on. Awake builds the lookups
 * and then listens for cell events, which place or destroy the objects and set or clear each
 * record's handle. The static queries go through the live manager's handle. Position and radius
 * come from the record and work for any baked waypoint, while a random neighbour needs the placed
 * object.
 */
#include "world/navigation/NavigationManager.h"

#include <algorithm>

#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "engine/math/Quaternion.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/Log.h"
#include "world/map/MapManager.h"
#include "world/navigation/PedestrianAiPathSource.h"

namespace Keltra::Navigation {

TOLVARAN_COMPONENT(NavigationManager, "NavigationManager");

namespace {

const Logs::Log navigationLog("NavigationManager");
constexpr const char* kNavigationObjectName = "Navigation";

// Set by the first manager to awake and released in its OnDestroy; the static queries answer with
// their invalid values while it is empty.
Engine::Handle<NavigationManager> instance;

using CellArgs = Events::EventArgs<Engine::Vector2Int>;

}  // namespace

const Engine::Vector3 NavigationManager::InvalidPosition{-1.0f, -10000.0f, -1.0f};

void NavigationManager::sNavPoint::Reflect(Engine::Reflector<sNavPoint>& r) {
    r.Field("position", &sNavPoint::position);
    r.Field("index", &sNavPoint::index);
    r.Field("networkId", &sNavPoint::networkId);
    r.Field("availableRadius", &sNavPoint::availableRadius);
    r.Field("connectedPointsIndexes", &sNavPoint::connectedPointsIndexes);
}

void NavigationManager::Reflect(Engine::Reflector<NavigationManager>& r) {
    r.Field("navPointPrefab", &NavigationManager::navPointPrefab);
    r.Field("savedNavPoints", &NavigationManager::savedNavPoints);
}

NavigationManager* NavigationManager::Instance() {
    return instance.Get();
}

void NavigationManager::Awake() {
    // A second manager destroys its own object and returns with isInstance_ still false, so its
    // OnDestroy leaves the first one's listeners and path source alone.
    if (NavigationManager* current = instance.Get(); current && current != this) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    instance = this;
    isInstance_ = true;
    Pathfinding::PedestrianAiPathSource::Install();
    // The lookups are filled before the listeners are registered, so the first cell event already
    // finds its waypoints.
    InitNavigation();
    Events::EventSystem::RegisterEventListener(
        GameEvent::FragmentLoading, Events::Listener::Of(this, &NavigationManager::OnFragmentLoading));
    Events::EventSystem::RegisterEventListener(
        GameEvent::FragmentUnloading, Events::Listener::Of(this, &NavigationManager::OnFragmentUnloading));
}

void NavigationManager::OnDestroy() {
    if (!isInstance_) return;
    Events::EventSystem::UnRegisterEventListener(
        GameEvent::FragmentLoading, Events::Listener::Of(this, &NavigationManager::OnFragmentLoading));
    Events::EventSystem::UnRegisterEventListener(
        GameEvent::FragmentUnloading, Events::Listener::Of(this, &NavigationManager::OnFragmentUnloading));
    // The handle and the path source are given up only while the handle still points here, so a
    // manager that has since taken over keeps both.
    if (instance.Get() == this) {
        instance.Reset();
        Pathfinding::PedestrianAiPathSource::Uninstall();
    }
    isInstance_ = false;
}

void NavigationManager::InitNavigation() {
    LoadSavedNavPointData();
}

void NavigationManager::LoadSavedNavPointData() {
    std::map<std::string, std::size_t> counts;
    // Counts first, so the vectors and maps can be sized once; ignored duplicates are counted too,
    // which only leaves spare room.
    for (const sNavPoint& record : savedNavPoints) ++counts[record.networkId];
    for (const auto& [network, count] : counts) {
        NetworkPoints& points = navPointNetworks_[network];
        points.points.reserve(count);
        points.byIndex.reserve(count);
        navPointNetworksGrid_[network].reserve(static_cast<std::size_t>(MapManager::GetFragmentCount()));
    }
    for (sNavPoint& record : savedNavPoints) {
        NetworkPoints& network = navPointNetworks_[record.networkId];
        if (network.byIndex.count(record.index)) {
            // A baked duplicate would make the index ambiguous; the first record keeps it.
            navigationLog.Error("network '" + record.networkId + "' lists index " +
                                    std::to_string(record.index) + " twice; the later record is ignored",
                                "LoadSavedNavPointData");
            continue;
        }
        record.navPointRef.Reset();
        // The size before the push is the slot the record is about to take: the first record of a
        // network, with index 7, is stored as 7 -> 0. Slots stay right because records are only
        // appended here and none are removed later.
        network.byIndex.emplace(record.index, network.points.size());
        navPointNetworksGrid_[record.networkId][MapManager::PositionToMapFragment(record.position)].push_back(
            record.index);
        // Moved last, since the lines above still read its network, index and position.
        network.points.push_back(std::move(record));
    }
    savedNavPoints.clear();
    savedNavPoints.shrink_to_fit();
    enabledCells_.clear();
}

void NavigationManager::OnFragmentLoading(const Events::EventArgs<>* args) {
    if (const auto* cell = Events::ArgsAs<CellArgs>(args)) LoadNavPointsOnFragment(cell->value);
}

void NavigationManager::OnFragmentUnloading(const Events::EventArgs<>* args) {
    if (const auto* cell = Events::ArgsAs<CellArgs>(args)) UnloadNavPointsOnFragment(cell->value);
}

bool NavigationManager::IsCellEnabled(Engine::Vector2Int cell) const {
    for (const Engine::Vector2Int& c : enabledCells_)
        if (c == cell) return true;
    return false;
}

void NavigationManager::LoadNavPointsOnFragment(Engine::Vector2Int cell) {
    TOLVARAN_PROFILE_SCOPE("streaming.waypoints");
    // A repeated event for a cell that is on changes nothing. The cell is marked before any
    // placing, so one where placing fails still counts as on and is tried again only after it has
    // gone off and come back.
    if (IsCellEnabled(cell)) return;
    enabledCells_.push_back(cell);
    Engine::GameObject* navigation = Engine::GameObject::Find(kNavigationObjectName);
    if (!navigation) navigation = Engine::GameObject::Create(kNavigationObjectName);
    for (auto& [network, grid] : navPointNetworksGrid_) {
        auto found = grid.find(cell);
        if (found == grid.end()) continue;
        NetworkPoints& points = navPointNetworks_[network];
        for (uint32_t index : found->second) {
            // at() finds every index listed in the grid, because loading adds each accepted record
            // to both lookups.
            sNavPoint& record = points.points[points.byIndex.at(index)];
            if (record.navPointRef) continue;
            PlaceNavPoint(record, navigation->transform());
        }
    }
}

// Each failure leaves the record without a handle: its position and radius can still be queried,
// but it counts as not placed.
void NavigationManager::PlaceNavPoint(sNavPoint& record, Engine::Transform* parent) {
    auto prefab = navPointPrefab.empty() ? nullptr : Engine::Templates::Get(navPointPrefab.key);
    if (!prefab) {
        navigationLog.Error("no waypoint template '" + navPointPrefab.key + "'", "LoadNavPointsOnFragment");
        return;
    }
    Engine::GameObject* placed =
        Engine::Instantiate(*prefab, record.position, Engine::Quaternion::identity());
    NavPoint* point = placed ? placed->GetComponent<NavPoint>() : nullptr;
    if (!point) {
        navigationLog.Error("waypoint template '" + navPointPrefab.key + "' has no NavPoint",
                            "LoadNavPointsOnFragment");
        if (placed) Engine::Object::Destroy(placed);
        return;
    }
    placed->transform()->SetParent(parent, true);
    point->networkId = record.networkId;
    point->index = record.index;
    point->connectedIndexes = record.connectedPointsIndexes;
    // Room for every neighbour now, while the cell loads: a car reaching the point later caches them
    // without allocating in its AI tick.
    point->connectedLoadedPoints.reserve(record.connectedPointsIndexes.size());
    point->availableRadius = record.availableRadius;
    record.navPointRef = point;
}

void NavigationManager::UnloadNavPointsOnFragment(Engine::Vector2Int cell) {
    TOLVARAN_PROFILE_SCOPE("streaming.waypoints");
    auto enabled = std::find(enabledCells_.begin(), enabledCells_.end(), cell);
    // An unload for a cell that is not on is ignored, so events need not come in pairs.
    if (enabled == enabledCells_.end()) return;
    enabledCells_.erase(enabled);
    for (auto& [network, grid] : navPointNetworksGrid_) {
        auto found = grid.find(cell);
        if (found == grid.end()) continue;
        NetworkPoints& points = navPointNetworks_[network];
        for (uint32_t index : found->second) {
            sNavPoint& record = points.points[points.byIndex.at(index)];
            if (NavPoint* point = record.navPointRef.Get()) Engine::Object::Destroy(point->gameObject());
            // A destroyed object may linger as pending, so the handle is cleared at once to keep
            // queries from returning a waypoint that is on its way out. The record itself stays,
            // ready for the next load.
            record.navPointRef.Reset();
        }
    }
}

// find is used in place of operator[] so that asking for an unknown network adds none. The
// returned pointer goes into the record vector, which no longer grows after loading, and lasts as
// long as the manager.
NavigationManager::sNavPoint* NavigationManager::FindRecord(const std::string& network, uint32_t index) {
    NavigationManager* manager = instance.Get();
    if (!manager) return nullptr;
    auto points = manager->navPointNetworks_.find(network);
    if (points == manager->navPointNetworks_.end()) return nullptr;
    auto at = points->second.byIndex.find(index);
    if (at == points->second.byIndex.end()) return nullptr;
    return &points->second.points[at->second];
}

bool NavigationManager::IsValidNavPointIndex(const std::string& network, uint32_t index) {
    return FindRecord(network, index) != nullptr;
}

bool NavigationManager::IsNavPointLoadedByIndex(const std::string& network, uint32_t index) {
    return GetNavPointRefByIndex(network, index) != nullptr;
}

NavPoint* NavigationManager::GetNavPointRefByIndex(const std::string& network, uint32_t index) {
    const sNavPoint* record = FindRecord(network, index);
    // nullptr covers both an unknown index and a known one whose cell is off.
    return record ? record->navPointRef.Get() : nullptr;
}

bool NavigationManager::GetNavPointDataByIndex(const std::string& network, uint32_t index, sNavPoint& out) {
    const sNavPoint* record = FindRecord(network, index);
    out = record ? *record : sNavPoint{};
    return record != nullptr;
}

Engine::Vector3 NavigationManager::GetNavPointPositionByIndex(const std::string& network, uint32_t index) {
    const sNavPoint* record = FindRecord(network, index);
    return record ? record->position : InvalidPosition;
}

float NavigationManager::GetNavPointRadiusByIndex(const std::string& network, uint32_t index) {
    const sNavPoint* record = FindRecord(network, index);
    // The fallback is 0, which a real waypoint may have as well, so only IsValidNavPointIndex
    // tells the two apart.
    return record ? record->availableRadius : InvalidRadius;
}

const std::vector<NavigationManager::sNavPoint>* NavigationManager::GetAllNetworkNavPoints(
    const std::string& network) {
    NavigationManager* manager = instance.Get();
    if (!manager) return nullptr;
    auto points = manager->navPointNetworks_.find(network);
    // The vector belongs to the manager and its handles change as cells go on and off, so other
    // threads need a copy.
    return points == manager->navPointNetworks_.end() ? nullptr : &points->second.points;
}

bool NavigationManager::HasFragmentNavPoints(const std::string& network, Engine::Vector2Int cell) {
    NavigationManager* manager = instance.Get();
    if (!manager) return false;
    auto grid = manager->navPointNetworksGrid_.find(network);
    if (grid == manager->navPointNetworksGrid_.end()) return false;
    auto found = grid->second.find(cell);
    return found != grid->second.end() && !found->second.empty();
}

uint32_t NavigationManager::GetRandomNavPointIndexOnFragment(const std::string& network,
                                                             Engine::Vector2Int cell) {
    if (!HasFragmentNavPoints(network, cell)) return InvalidIndex;
    // The check above guarantees a live manager, both keys and a list that is not empty, so at()
    // cannot throw and the draw has at least one index.
    const std::vector<uint32_t>& indexes = instance.Get()->navPointNetworksGrid_.at(network).at(cell);
    return indexes[Engine::Random::Range(0, static_cast<int>(indexes.size()))];
}

uint32_t NavigationManager::GetRandomNavPointIndexFromLoadedFragments(const std::string& network) {
    NavigationManager* manager = instance.Get();
    if (!manager) return InvalidIndex;
    const std::vector<Engine::Vector2Int>& cells = manager->enabledCells_;
    const int n = static_cast<int>(cells.size());
    for (int attempt = 0; attempt < n; ++attempt) {
        // Cells are drawn with repeats, at most n times, so InvalidIndex does not prove that the
        // network has no waypoints: with one filled cell out of four, all four draws miss it with
        // chance 0.75^4, about 32%. Each filled cell is equally likely, so a lone waypoint comes
        // up more often than one in a crowded cell.
        const Engine::Vector2Int cell = cells[Engine::Random::Range(0, n)];
        if (HasFragmentNavPoints(network, cell)) return GetRandomNavPointIndexOnFragment(network, cell);
    }
    return InvalidIndex;
}

uint32_t NavigationManager::GetRandomConnectedNavPointIndexByIndex(const std::string& network,
                                                                   uint32_t index) {
    NavPoint* point = GetNavPointRefByIndex(network, index);
    if (!point) return InvalidIndex;
    // The call comes back to GetNavPointRefByIndex to refresh the point's neighbours; a point that
    // is not placed and one without placed neighbours both end in InvalidIndex.
    NavPoint* next = point->GetRandomConnectetNavPoint();
    return next ? next->index : InvalidIndex;
}

std::vector<std::string> NavigationManager::GetNetworkNames() {
    std::vector<std::string> names;
    if (NavigationManager* manager = instance.Get())
        for (const auto& [name, points] : manager->navPointNetworks_) names.push_back(name);
    return names;
}

int NavigationManager::GetPlacedNavPointCount(const std::string& network) {
    const std::vector<sNavPoint>* points = GetAllNetworkNavPoints(network);
    if (!points) return 0;
    int placed = 0;
    for (const sNavPoint& record : *points)
        if (record.navPointRef) ++placed;
    return placed;
}

}  // namespace Keltra::Navigation
