/*
 * Resolves a waypoint's neighbour indexes through the manager into a cache of placed waypoints,
 * refreshed before each random draw so that the draw sees only live ones.
 */
#include "world/navigation/NavPoint.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/ComponentRegistry.h"
#include "world/navigation/NavigationManager.h"

namespace Keltra::Navigation {

TOLVARAN_COMPONENT(NavPoint, "NavPoint");

void NavPoint::Reflect(Engine::Reflector<NavPoint>& r) {
    r.Field("networkId", &NavPoint::networkId);
    r.Field("index", &NavPoint::index);
    r.Field("availableRadius", &NavPoint::availableRadius);
    r.Field("connectedIndexes", &NavPoint::connectedIndexes);
}

namespace {

// A waypoint whose object is going away this frame is no longer a neighbour.
bool IsGone(const Engine::Handle<NavPoint>& point) {
    NavPoint* p = point.Get();
    // Unloading a cell destroys the waypoint's object, not the component, so the object's pending
    // state has to be checked too.
    return !p || p->IsDestroyPending() || p->gameObject()->IsDestroyPending();
}

}  // namespace

void NavPoint::CheckUpdateConnections() {
    for (uint32_t neighbour : connectedIndexes) {
        // A gone entry does not count as cached, so a neighbour placed again under the same index
        // gets a fresh handle while the stale one is dropped below.
        const bool cached = std::any_of(connectedLoadedPoints.begin(), connectedLoadedPoints.end(),
                                        [neighbour](const Engine::Handle<NavPoint>& point) {
                                            return !IsGone(point) && point->index == neighbour;
                                        });
        if (cached) continue;
        if (NavPoint* placed = NavigationManager::GetNavPointRefByIndex(networkId, neighbour))
            connectedLoadedPoints.emplace_back(placed);
    }
    std::erase_if(connectedLoadedPoints, IsGone);
}

NavPoint* NavPoint::GetRandomConnectetNavPoint() {
    CheckUpdateConnections();
    if (connectedLoadedPoints.empty()) return nullptr;
    // The draw relies on Range leaving out its upper bound; with three neighbours it must give 0
    // to 2.
    return connectedLoadedPoints[Engine::Random::Range(0, static_cast<int>(connectedLoadedPoints.size()))]
        .Get();
}

}  // namespace Keltra::Navigation
