/*
 * Searches a graph of points on a worker and reports the outcome on the main thread. FindPath
 * starts the task and queues a delivery action that queues itself again until the task is done,
 * then calls back. The search picks the points nearest to both positions, expands open points by
 * priority while noting each one's predecessor, and walks those links back from the end. The
 * provider is shared by task and delivery, so its points stay alive for both.
 */
#include "world/navigation/PathfindingManager.h"

#include <algorithm>
#include <exception>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/tasks/Tasks.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"

namespace Keltra::Pathfinding {

namespace {

const Logs::Log pathfindingLog("PathfindingManager");
constexpr std::size_t kInitialCapacity = 10;

// Equal priorities come out in the order they were discovered, so every run expands the same points.
struct OpenEntry {
    PathfindingPointWithPriority entry;
    uint64_t sequence;
};
struct LaterFirst {
    // priority_queue puts its largest element on top, so the order is turned round: the entry that
    // ranks lower by CompareTo, or has the earlier sequence on a tie, comes out first.
    bool operator()(const OpenEntry& a, const OpenEntry& b) const {
        const int order = a.entry.CompareTo(b.entry);
        return order != 0 ? order > 0 : a.sequence > b.sequence;
    }
};

uint32_t Priority(uint32_t cost, const Engine::Vector3& from, const Engine::Vector3& to) {
    // The distance loses its fraction: 7.9 and 7.2 both add 7, and such ties are settled by
    // discovery order.
    return cost + static_cast<uint32_t>(Engine::Vector3::Distance(from, to));
}

using SearchTask = Engine::Task<PathfindingManager::Result>;

// Hands the outcome over from the main thread, in the order the searches were started: an action queued
// here runs in a later frame, by which time a headless clock has let the worker finish.
void DeliverWhenDone(SearchTask task, std::shared_ptr<const IPathfindingPointsProvider> provider,
                     PathfindingManager::Callback callback) {
    MainThreads::MainThreadQueue::Enqueue(
        [task = std::move(task), provider = std::move(provider), callback = std::move(callback)]() mutable {
            // The captures are moved on into the next action, which is why the lambda is mutable.
            if (!task.IsCompleted()) {
                DeliverWhenDone(std::move(task), std::move(provider), std::move(callback));
                return;
            }
            PathfindingManager::Result result;
            try {
                // An exception from the search is logged and turned into a failure, so the
                // callback still runs.
                result = task.Get();
            } catch (const std::exception& e) {
                pathfindingLog.Exception(e, "FindPath");
                result = {};
            }
            if (!result.success) result.path.clear();
            // The path holds bare pointers into the provider, which this action keeps alive during
            // the call; a callback that stores the path needs the provider too.
            if (callback) callback(result.success, result.path);
        });
}

}  // namespace

void PathfindingManager::FindPath(const Engine::Vector3& startPosition, const Engine::Vector3& endPosition,
                                  std::shared_ptr<const IPathfindingPointsProvider> pathfindingPointsProvider,
                                  Callback callback) {
    // The task takes its own copy of the pointer, which must happen before the original is moved
    // into the delivery below.
    SearchTask task = Engine::Tasks::Run([startPosition, endPosition, provider = pathfindingPointsProvider] {
        return FindPathSync(startPosition, endPosition, provider.get());
    });
    DeliverWhenDone(std::move(task), std::move(pathfindingPointsProvider), std::move(callback));
}

const IPathfindingPoint* PathfindingManager::GetClosestPointToPosition(
    const Engine::Vector3& position, const std::vector<const IPathfindingPoint*>* points) {
    if (!points) return nullptr;
    const IPathfindingPoint* closest = nullptr;
    float best = 0.0f;
    for (const IPathfindingPoint* point : *points) {
        if (!point) continue;
        const float distance = Engine::Vector3::Distance(point->GetPosition(), position);
        // On equal distances the earlier point stays, and there is no distance limit, so any list
        // with a point in it gives an answer.
        if (!closest || distance < best) {
            closest = point;
            best = distance;
        }
    }
    return closest;
}

PathfindingManager::Result PathfindingManager::FindPathSync(
    const Engine::Vector3& startPosition, const Engine::Vector3& endPosition,
    const IPathfindingPointsProvider* pathfindingPointsProvider) {
    Result result;
    const auto* points = pathfindingPointsProvider ? pathfindingPointsProvider->GetPoints() : nullptr;
    const IPathfindingPoint* start = GetClosestPointToPosition(startPosition, points);
    const IPathfindingPoint* end = GetClosestPointToPosition(endPosition, points);
    if (!start || !end) return result;

    std::vector<OpenEntry> storage;
    storage.reserve(kInitialCapacity);
    std::priority_queue<OpenEntry, std::vector<OpenEntry>, LaterFirst> open(LaterFirst{}, std::move(storage));
    std::unordered_map<uint32_t, uint32_t> cost(kInitialCapacity);
    std::unordered_map<uint32_t, const IPathfindingPoint*> predecessor(kInitialCapacity);
    uint64_t sequence = 0;

    open.push({{start, 0}, sequence++});
    cost[start->GetIndex()] = 0;
    while (!open.empty()) {
        const IPathfindingPoint* current = open.top().entry.point;
        open.pop();
        ++result.expanded;
        if (current == end) break;
        // A failing step ends the search; the result is judged from what was found so far, so the end may
        // still have a predecessor.
        try {
            const auto* neighbours = current->GetConnectedPoints();
            if (!neighbours) {
                pathfindingLog.Error(
                    "point " + std::to_string(current->GetIndex()) + " has no neighbour list", "FindPath");
                break;
            }
            const uint32_t c = cost[current->GetIndex()];
            for (const IPathfindingPoint* next : *neighbours) {
                auto known = cost.find(next->GetIndex());
                if (known != cost.end() && c >= known->second) continue;
                cost[next->GetIndex()] = c;
                open.push({{next, Priority(c, next->GetPosition(), endPosition)}, sequence++});
                predecessor[next->GetIndex()] = current;
            }
        } catch (const std::exception& e) {
            pathfindingLog.Exception(e, "FindPath");
            break;
        }
    }

    // Only points reached from another have a predecessor. If both positions have the same nearest
    // point, the search stops at once without any, and the result is a failure.
    if (!predecessor.count(end->GetIndex())) return result;
    Path path;
    for (const IPathfindingPoint* at = end; at != start;) {
        // Runs from the end back to the start, which is left out: with 1 -> 2 -> 3 this collects
        // 3, 2 and the reverse gives 2, 3.
        path.push_back(at);
        // A path of exactly MaxPathLength points still passes; one more ends in failure.
        if (path.size() > MaxPathLength) return result;
        auto back = predecessor.find(at->GetIndex());
        if (back == predecessor.end()) return result;
        at = back->second;
    }
    std::reverse(path.begin(), path.end());
    result.success = true;
    result.path = std::move(path);
    return result;
}

}  // namespace Keltra::Pathfinding
