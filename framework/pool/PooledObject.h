#pragma once
#include <cstdint>
#include <string>

#include "engine/data/Reflect.h"

// One pool the pool manager creates at start: its name and the template its copies are made from.
// `targetCount` is authored data the pool does not read.
struct PooledObject {
    std::string name;
    int32_t targetCount = 0;
    Engine::AssetRef objectPrefab;

    static void Reflect(Engine::Reflector<PooledObject>& r) {
        r.Field("name", &PooledObject::name)
            .Field("targetCount", &PooledObject::targetCount)
            .Field("objectPrefab", &PooledObject::objectPrefab);
    }
};
