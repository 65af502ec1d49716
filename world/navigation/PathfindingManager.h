#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "world/navigation/IPathfindingPointsProvider.h"

namespace Keltra::Pathfinding {

// One entry of the open list: lower priorities come out first.
struct PathfindingPointWithPriority {
    const IPathfindingPoint* point = nullptr;
    uint32_t priority = 0;
    int CompareTo(const PathfindingPointWithPriority& other) const {
        return priority < other.priority ? -1 : (priority > other.priority ? 1 : 0);
    }
};

// Finds a chain of connected points between two world positions over a provider's graph. The search is
// greedy: it always expands the discovered point nearest (in a straight line) to the requested end, and a
// point keeps the predecessor that discovered it first, so the chain is quick to find but not the shortest.
class PathfindingManager {
public:
    using Path = std::vector<const IPathfindingPoint*>;
    // Runs on the main thread, exactly once per FindPath. The path's points belong to the provider.
    using Callback = std::function<void(bool success, const Path& path)>;

    // Walks back from the end more than this many points: the path counts as broken.
    static constexpr std::size_t MaxPathLength = 20000;

    struct Result {
        bool success = false;
        // From the first point after the snapped start to the snapped end, inclusive; empty on failure.
        Path path;
        // Points taken out of the open list.
        int expanded = 0;
    };

    // Starts the search on the worker pool and returns at once. The provider is kept alive, and must not
    // change, until the callback has run; headless runs call back in the same frame every time.
    static void FindPath(const Engine::Vector3& startPosition, const Engine::Vector3& endPosition,
                         std::shared_ptr<const IPathfindingPointsProvider> pathfindingPointsProvider,
                         Callback callback);

    // The search itself, on the calling thread.
    static Result FindPathSync(const Engine::Vector3& startPosition, const Engine::Vector3& endPosition,
                               const IPathfindingPointsProvider* pathfindingPointsProvider);

    // The point nearest to position; the first of equally near ones; nullptr for no points.
    static const IPathfindingPoint* GetClosestPointToPosition(
        const Engine::Vector3& position, const std::vector<const IPathfindingPoint*>* points);
};

}  // namespace Keltra::Pathfinding
