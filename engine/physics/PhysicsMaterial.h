#pragma once
#include <string>

#include "engine/data/Reflect.h"

namespace Engine {

// What a collider's surface is made of: the name picks hit effects, friction and bounce feed the solver.
struct PhysicsMaterial {
    std::string name;
    float friction = 0.6f;
    float bounciness = 0.0f;

    static void Reflect(Reflector<PhysicsMaterial>& r) {
        r.Field("name", &PhysicsMaterial::name)
            .Field("friction", &PhysicsMaterial::friction)
            .Field("bounciness", &PhysicsMaterial::bounciness);
    }
};

}  // namespace Engine
