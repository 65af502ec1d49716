#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace Keltra::Pathfinding {

// One node of a graph the path search walks. Points belong to their provider and stay valid while it lives.
class IPathfindingPoint {
public:
    virtual ~IPathfindingPoint() = default;
    // Unique among the provider's points.
    virtual uint32_t GetIndex() const = 0;
    virtual Engine::Vector3 GetPosition() const = 0;
    // The points reachable in one step, in order; nullptr when the point cannot give its neighbours.
    virtual const std::vector<const IPathfindingPoint*>* GetConnectedPoints() const = 0;
};

}  // namespace Keltra::Pathfinding
