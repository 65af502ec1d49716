#pragma once
#include "world/pickups/BaseCollectable.h"

namespace Keltra::Pickups {

// Magazines for the weapons: "AddAmmoMag" with the amount, for the weapon roster.
class AmmoCollectable : public BaseCollectable {
public:
    const char* TypeName() const override { return "AmmoCollectable"; }
    static void Reflect(Engine::Reflector<AmmoCollectable>& r) { ReflectBase(r); }

    void Collect() override;
};

}  // namespace Keltra::Pickups
