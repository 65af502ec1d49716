#pragma once
#include <vector>

#include "world/navigation/IPathfindingPoint.h"

namespace Keltra::Pathfinding {

// A graph for the path search. It must not change while a search reads it.
class IPathfindingPointsProvider {
public:
    virtual ~IPathfindingPointsProvider() = default;
    // Every point, in the provider's order; nullptr when it has none to give.
    virtual const std::vector<const IPathfindingPoint*>* GetPoints() const = 0;
};

}  // namespace Keltra::Pathfinding
