#pragma once
#include <memory>
#include <string>
#include <vector>

#include "world/navigation/IPathfindingPointsProvider.h"
#include "world/navigation/NavigationPathFindingPoint.h"

namespace Keltra::Pathfinding {

// One waypoint network as a graph for the path search: an immutable copy taken once, on the main thread,
// when the provider is made. Copies of the provider share it.
class NavigationPathfindingPointProvider : public IPathfindingPointsProvider {
public:
    explicit NavigationPathfindingPointProvider(const std::string& networkId);

    // The network's points in baked order; nullptr for a network the manager does not know.
    const std::vector<const IPathfindingPoint*>* GetPoints() const override;

private:
    struct Snapshot {
        std::vector<NavigationPathFindingPoint> points;
        std::vector<const IPathfindingPoint*> pathfindingPoints;
    };
    std::shared_ptr<const Snapshot> snapshot_;
};

}  // namespace Keltra::Pathfinding
