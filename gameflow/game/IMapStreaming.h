#pragma once
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"

// What the game flow asks of map streaming, which lives above it (world/map). Map streaming registers an
// implementation when it is built into the game; without one the flow takes its no-map path, so a game scene
// without a streamed map works on its own. Main thread.
class IMapStreaming {
public:
    virtual ~IMapStreaming() = default;

    // A streamed map is in the loaded game scene.
    virtual bool IsPresent() = 0;
    // A place on the given map cell where the player can stand.
    virtual Engine::Vector3 GetSafeSpawnPositionOnFragment(Engine::Vector2Int fragment) = 0;

    // The implementation must outlive its registration; registering again replaces the previous one.
    static void Register(IMapStreaming* streaming);
    // Only the registered implementation unregisters itself.
    static void Unregister(IMapStreaming* streaming);
    static IMapStreaming* Registered();
    // An implementation is registered and reports a map.
    static bool IsMapPresent();
};
