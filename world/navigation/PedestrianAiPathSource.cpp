/*
 * Answers way point requests by running the path search on the calling thread and turning the
 * found points into positions. The single registered instance builds its network provider on the
 * first request and reuses it for later ones. Installing and uninstalling both drop that provider,
 * so the next request builds another.
 */
#include "world/navigation/PedestrianAiPathSource.h"

#include "world/navigation/NavigationPathfindingPointProvider.h"
#include "world/navigation/PathfindingManager.h"

namespace Keltra::Pathfinding {

namespace {
PedestrianAiPathSource& Source() {
    static PedestrianAiPathSource source;
    return source;
}
}  // namespace

bool PedestrianAiPathSource::FindWay(const Engine::Vector3& from, const Engine::Vector3& to,
                                     std::vector<Engine::Vector3>& waypoints) {
    waypoints.clear();
    if (!provider_) provider_ = std::make_shared<const NavigationPathfindingPointProvider>(kNetwork);
    const PathfindingManager::Result result = PathfindingManager::FindPathSync(from, to, provider_.get());
    if (!result.success) return false;
    for (const IPathfindingPoint* point : result.path)
        if (point) waypoints.push_back(point->GetPosition());
    // A successful search that yields no positions is reported as no way found.
    return !waypoints.empty();
}

void PedestrianAiPathSource::Install() {
    // A new manager has its own network: the copy is taken again on the next request.
    Source().provider_.reset();
    Engine::AiPathSources::Register(&Source());
}

void PedestrianAiPathSource::Uninstall() {
    Source().provider_.reset();
    Engine::AiPathSources::Unregister(&Source());
}

}  // namespace Keltra::Pathfinding
