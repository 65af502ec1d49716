#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Spawning {

// Keeps its object looking at the player's character while one is registered (signs, onlookers).
class RotateTowardsPlayerCharacter : public Engine::Behaviour {
public:
    const char* TypeName() const override { return "RotateTowardsPlayerCharacter"; }
    static void Reflect(Engine::Reflector<RotateTowardsPlayerCharacter>&) {}
    void Update() override;
};

}  // namespace Keltra::Spawning
