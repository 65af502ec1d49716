/*
 * Keeps a shared list of spawn positions in step with the living points: Awake adds a position and
 * OnDestroy removes one equal entry.
 */
#include "gameflow/spawning/PlayerSpawnPoint.h"

#include <algorithm>

#include "engine/core/StaticResets.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"

namespace Keltra::Spawning {

TOLVARAN_COMPONENT(PlayerSpawnPoint, "PlayerSpawnPoint");

std::vector<Engine::Vector3>& PlayerSpawnPoint::GetAvailableSpawnPoints() {
    // Built on the first call, so it does not depend on the order of static initialisation.
    static std::vector<Engine::Vector3> points = [] {
        std::vector<Engine::Vector3> v;
        v.reserve(1);
        return v;
    }();
    return points;
}

void PlayerSpawnPoint::Awake() {
    addedPosition_ = transform()->position();
    GetAvailableSpawnPoints().push_back(addedPosition_);
    added_ = true;
}

void PlayerSpawnPoint::OnDestroy() {
    if (!added_) return;
    added_ = false;
    auto& points = GetAvailableSpawnPoints();
    // Of two equal entries the first is erased; either will do, since equal positions are
    // interchangeable.
    auto it = std::find(points.begin(), points.end(), addedPosition_);
    if (it != points.end()) points.erase(it);
}

void PlayerSpawnPoint::ResetForTesting() {
    GetAvailableSpawnPoints().clear();
}
TOLVARAN_STATIC_RESET(&PlayerSpawnPoint::ResetForTesting);

}  // namespace Keltra::Spawning
