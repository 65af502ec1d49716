/*
 * Shares touch, countdown and reflected fields with the other pickups through the base class,
 * overriding only the collecting step.
 */
#pragma once
#include "world/pickups/BaseCollectable.h"

namespace Keltra::Pickups {

// Cash into the "Money" ledger.
class MoneyCollectable : public BaseCollectable {
public:
    const char* TypeName() const override { return "MoneyCollectable"; }
    static void Reflect(Engine::Reflector<MoneyCollectable>& r) { ReflectBase(r); }

    void Collect() override;
};

}  // namespace Keltra::Pickups
