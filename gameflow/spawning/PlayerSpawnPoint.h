#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace Keltra::Spawning {

// A place where the game manager may put the player in a game scene without map streaming. Each point adds
// its world position to the shared list when it is created and takes that entry out again when destroyed;
// two points at the same place are two entries.
class PlayerSpawnPoint : public Engine::Behaviour {
public:
    // Read directly by the game manager and mission code.
    static std::vector<Engine::Vector3>& GetAvailableSpawnPoints();

    const char* TypeName() const override { return "PlayerSpawnPoint"; }
    void Awake() override;
    void OnDestroy() override;

    // Empties the list (tests).
    static void ResetForTesting();

private:
    bool added_ = false;
    // The position put into the list, so the same entry comes out even if the point was moved since.
    Engine::Vector3 addedPosition_;
};

}  // namespace Keltra::Spawning
