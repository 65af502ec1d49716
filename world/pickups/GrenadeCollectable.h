/*
 * Takes touch handling, despawning and the reflected fields from the base class, and adds only the
 * collecting step.
 */
#pragma once
#include "world/pickups/BaseCollectable.h"

namespace Keltra::Pickups {

// Hand grenades into the inventory.
class GrenadeCollectable : public BaseCollectable {
public:
    const char* TypeName() const override { return "GrenadeCollectable"; }
    static void Reflect(Engine::Reflector<GrenadeCollectable>& r) { ReflectBase(r); }

    void Collect() override;
};

}  // namespace Keltra::Pickups
