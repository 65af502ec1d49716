#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Spawning {

class ObjectSpawner;

// Put on each object a respawning spawner creates: tells that spawner when the object goes, so it can put
// a new one in its place.
class SpawnerObject : public Engine::Behaviour {
public:
    Engine::Handle<ObjectSpawner> spawnerRef;

    const char* TypeName() const override { return "SpawnerObject"; }
    static void Reflect(Engine::Reflector<SpawnerObject>&) {}
    void OnDestroy() override;
};

}  // namespace Keltra::Spawning
