/*
 * Copies a network's records into points and links them by pointer within that copy, which is then
 * shared and read-only.
 */
#include "world/navigation/NavigationPathfindingPointProvider.h"

#include <unordered_map>

namespace Keltra::Pathfinding {

NavigationPathfindingPointProvider::NavigationPathfindingPointProvider(const std::string& networkId) {
    const auto* records = Navigation::NavigationManager::GetAllNetworkNavPoints(networkId);
    // With no snapshot GetPoints returns nullptr, which the search treats as no path.
    if (!records) return;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->points.reserve(records->size());
    for (const auto& record : *records) snapshot->points.emplace_back(record);
    // The points' storage is final now, so pointers into it stay put.
    std::unordered_map<uint32_t, const NavigationPathFindingPoint*> byIndex;
    byIndex.reserve(snapshot->points.size());
    snapshot->pathfindingPoints.reserve(snapshot->points.size());
    for (const NavigationPathFindingPoint& point : snapshot->points) {
        byIndex.emplace(point.GetIndex(), &point);
        snapshot->pathfindingPoints.push_back(&point);
    }
    // Linking needs a second pass, since a point may name a neighbour that comes later in the
    // list.
    for (NavigationPathFindingPoint& point : snapshot->points) {
        point.connected_.reserve(point.connectedPointsIndexes_.size());
        point.connectedValid_ = true;
        for (uint32_t neighbour : point.connectedPointsIndexes_) {
            auto found = byIndex.find(neighbour);
            if (found == byIndex.end()) {
                // One unknown index voids the whole list: with links 2 and 9 and no 9 in the
                // network, the point reports nullptr, not just 2.
                point.connectedValid_ = false;
                point.connected_.clear();
                break;
            }
            point.connected_.push_back(found->second);
        }
    }
    snapshot_ = std::move(snapshot);
}

const std::vector<const IPathfindingPoint*>* NavigationPathfindingPointProvider::GetPoints() const {
    return snapshot_ ? &snapshot_->pathfindingPoints : nullptr;
}

}  // namespace Keltra::Pathfinding
