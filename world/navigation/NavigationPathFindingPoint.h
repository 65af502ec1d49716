#pragma once
#include <cstdint>
#include <vector>

#include "world/navigation/IPathfindingPoint.h"
#include "world/navigation/NavigationManager.h"

namespace Keltra::Pathfinding {

class NavigationPathfindingPointProvider;

// A copy of one waypoint record for the path search, with its neighbours resolved within the same copy of
// the network. It never reads the live record, so the main thread may place waypoints while a search runs.
class NavigationPathFindingPoint : public IPathfindingPoint {
public:
    explicit NavigationPathFindingPoint(const Navigation::NavigationManager::sNavPoint& record);

    uint32_t GetIndex() const override { return index_; }
    Engine::Vector3 GetPosition() const override { return position_; }
    // Neighbours in the record's order; nullptr once one of its indexes is not in the network.
    const std::vector<const IPathfindingPoint*>* GetConnectedPoints() const override {
        return connectedValid_ ? &connected_ : nullptr;
    }

    const std::vector<uint32_t>& connectedPointsIndexes() const { return connectedPointsIndexes_; }

private:
    friend class NavigationPathfindingPointProvider;

    uint32_t index_;
    Engine::Vector3 position_;
    std::vector<uint32_t> connectedPointsIndexes_;
    std::vector<const IPathfindingPoint*> connected_;
    bool connectedValid_ = false;
};

}  // namespace Keltra::Pathfinding
