/*
 * Walks a waypoint network by drawing a target around the current waypoint and then moving the
 * index to a random placed neighbour.
 */
#include "world/navigation/NavPointNavigationProvider.h"

#include <utility>

#include "engine/core/Random.h"
#include "world/navigation/NavigationManager.h"

namespace Keltra::Navigation {

NavPointNavigationProvider::NavPointNavigationProvider(std::string networkId, uint32_t startIndex)
    : networkId_(std::move(networkId)), navPointIndex_(startIndex) {
    // Starting at 1 with 2 as its only placed neighbour, this discards a target around 1, so the
    // caller's first target lies around 2.
    Engine::Vector3 ignored;
    GetNextTargetPosition(ignored);
}

bool NavPointNavigationProvider::GetNextTargetPosition(Engine::Vector3& next) {
    next = Engine::Vector3{0.0f, 0.0f, 0.0f};
    if (!NavigationManager::IsValidNavPointIndex(networkId_, navPointIndex_)) return false;
    next = NavigationManager::GetNavPointPositionByIndex(networkId_, navPointIndex_) +
           Engine::Random::insideUnitSphere() *
               NavigationManager::GetNavPointRadiusByIndex(networkId_, navPointIndex_);
    // Without a placed neighbour this stores InvalidIndex, and the next call returns false with a
    // zero target.
    navPointIndex_ = NavigationManager::GetRandomConnectedNavPointIndexByIndex(networkId_, navPointIndex_);
    return true;
}

}  // namespace Keltra::Navigation
