#pragma once
#include <memory>
#include <vector>

#include "engine/ai/IAiPathSource.h"

namespace Keltra::Pathfinding {

class NavigationPathfindingPointProvider;

// Way points for AI characters on foot: the path search over the "Pedestrian" network of the live
// navigation manager. The manager installs it while it is the instance; the network's graph is copied on the
// first request after that.
class PedestrianAiPathSource : public Engine::IAiPathSource {
public:
    static constexpr const char* kNetwork = "Pedestrian";

    bool FindWay(const Engine::Vector3& from, const Engine::Vector3& to,
                 std::vector<Engine::Vector3>& waypoints) override;

    static void Install();
    static void Uninstall();

private:
    std::shared_ptr<const NavigationPathfindingPointProvider> provider_;
};

}  // namespace Keltra::Pathfinding
