#pragma once
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"

namespace Keltra::Spawning {

// One candidate of an object spawner: a template, its weight, and where it stands relative to the spawner.
struct PossibleSpawn {
    Engine::AssetRef objectTemplate;
    float chance = 0;
    Engine::Vector3 positionOffset;
    // Euler degrees, added to the spawner's own angles.
    Engine::Vector3 rotationOffset;

    static void Reflect(Engine::Reflector<PossibleSpawn>& r) {
        r.Field("objectTemplate", &PossibleSpawn::objectTemplate)
            .Field("chance", &PossibleSpawn::chance)
            .Field("positionOffset", &PossibleSpawn::positionOffset)
            .Field("rotationOffset", &PossibleSpawn::rotationOffset);
    }
};

}  // namespace Keltra::Spawning
