#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Reflect.h"

namespace Keltra::Navigation {

// A waypoint placed in the scene while its map cell is on. It knows its neighbours by index and caches the
// ones that are placed right now.
class NavPoint : public Engine::Behaviour {
public:
    std::string networkId = "Default";
    uint32_t index = 0;
    float availableRadius = 0.0f;
    std::vector<uint32_t> connectedIndexes;
    // The placed neighbours as of the last query.
    std::vector<Engine::Handle<NavPoint>> connectedLoadedPoints;

    const char* TypeName() const override { return "NavPoint"; }
    static void Reflect(Engine::Reflector<NavPoint>& r);

    // Adds neighbours placed since the last call and drops the ones that went away.
    void CheckUpdateConnections();
    // A uniformly drawn placed neighbour, or nullptr when none is placed.
    NavPoint* GetRandomConnectetNavPoint();
};

}  // namespace Keltra::Navigation
