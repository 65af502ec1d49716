#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Props {

// Keeps one copy of a template in place: every 3 s, from its first frame on, it makes a new copy at its own
// position and rotation when the last one is gone (or there never was one).
class PrefabRespawner : public Engine::Behaviour {
public:
    static constexpr float kRespawnInterval = 3.0f;

    Engine::AssetRef prefabRef;

    const char* TypeName() const override { return "PrefabRespawner"; }
    static void Reflect(Engine::Reflector<PrefabRespawner>& r) {
        r.Field("prefabRef", &PrefabRespawner::prefabRef);
    }

    void Start() override;

    Engine::GameObject* spawnedObject() const { return spawnedObject_.Get(); }

private:
    Engine::Routine RespawnRoutine();
    void Respawn();

    Engine::Handle<Engine::GameObject> spawnedObject_;
};

}  // namespace Keltra::Props
