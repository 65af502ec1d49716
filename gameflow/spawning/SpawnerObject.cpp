/*
 * Passes its object's destruction on to the spawner through a handle, and does nothing once that
 * spawner is gone.
 */
#include "gameflow/spawning/SpawnerObject.h"

#include "engine/data/ComponentRegistry.h"
#include "gameflow/spawning/ObjectSpawner.h"

namespace Keltra::Spawning {

TOLVARAN_COMPONENT(SpawnerObject, "SpawnerObject");

void SpawnerObject::OnDestroy() {
    if (ObjectSpawner* spawner = spawnerRef.Get()) spawner->SpawnedObjectDestroyed();
}

}  // namespace Keltra::Spawning
