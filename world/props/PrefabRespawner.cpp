/*
 * A routine started on the first frame alternates a respawn attempt with a timed wait, and the
 * handle to the last copy decides whether an attempt does anything.
 */
#include "world/props/PrefabRespawner.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(PrefabRespawner, "PrefabRespawner");

void PrefabRespawner::Start() {
    StartRoutine(RespawnRoutine());
}

Engine::Routine PrefabRespawner::RespawnRoutine() {
    while (true) {
        Respawn();
        co_await Engine::WaitForSeconds(kRespawnInterval);
    }
}

void PrefabRespawner::Respawn() {
    if (spawnedObject_ || prefabRef.empty()) return;
    std::shared_ptr<Engine::Template> prefab = Engine::Templates::Get(prefabRef.key);
    // A failed lookup leaves the handle as it was, so the next pass tries again.
    if (!prefab) return;
    spawnedObject_ = Engine::Instantiate(*prefab, transform()->position(), transform()->rotation());
}

}  // namespace Keltra::Props
