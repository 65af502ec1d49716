/*
 * Relies on the base class for its trigger, lifetime and reflected fields, and supplies only what
 * collecting does.
 */
#pragma once
#include "world/pickups/BaseCollectable.h"

namespace Keltra::Pickups {

// Medical kits into the inventory.
class MedkitCollectable : public BaseCollectable {
public:
    const char* TypeName() const override { return "MedkitCollectable"; }
    static void Reflect(Engine::Reflector<MedkitCollectable>& r) { ReflectBase(r); }

    void Collect() override;
};

}  // namespace Keltra::Pickups
