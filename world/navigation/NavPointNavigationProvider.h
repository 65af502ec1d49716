#pragma once
#include <cstdint>
#include <string>

#include "framework/contracts/INavigationProvider.h"

namespace Keltra::Navigation {

// An endless random walk over a waypoint network for one mover: each target lies within the radius of a
// waypoint, and the walk goes on to a random placed neighbour. It ends once it reaches a waypoint with none.
class NavPointNavigationProvider : public INavigationProvider {
public:
    // Takes the first step at once, so the mover's first target is already past its start waypoint.
    NavPointNavigationProvider(std::string networkId, uint32_t startIndex);

    bool GetNextTargetPosition(Engine::Vector3& next) override;

    const std::string& networkId() const { return networkId_; }
    // The waypoint the next target is drawn around.
    uint32_t navPointIndex() const { return navPointIndex_; }

private:
    std::string networkId_;
    uint32_t navPointIndex_;
};

}  // namespace Keltra::Navigation
