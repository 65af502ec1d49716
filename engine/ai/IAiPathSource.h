#pragma once
#include <vector>

#include "engine/math/Vector3.h"

namespace Engine {

// Way points for long or blocked walks, filled by the game from its own networks. The AI knows nothing of
// them: it asks for a way from one point to another and walks the points in order.
class IAiPathSource {
public:
    virtual ~IAiPathSource() = default;
    // Fills `waypoints` (cleared first, capacity kept) with the points from near `from` to near `to`; false
    // when there is no way, and then the AI walks straight.
    virtual bool FindWay(const Vector3& from, const Vector3& to, std::vector<Vector3>& waypoints) = 0;
};

// The one path source the AI characters ask. Not owned; the provider unregisters itself before it goes.
class AiPathSources {
public:
    static void Register(IAiPathSource* source);
    // Only the registered source can take itself out, so a late unregister of an old one is harmless.
    static void Unregister(IAiPathSource* source);
    static IAiPathSource* Current();
    static void ResetForTesting();
};

}  // namespace Engine
