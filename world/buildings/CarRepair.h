#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/helpers/TriggerCollider.h"

namespace Engine {
class Collider;
}

namespace Keltra::Buildings {

// A repair bay: a vehicle that drives into the trigger gets its missing health back for
// `repairCostPerDamage` "Money" a point, when the vehicle is also a unit and the purse holds the price.
class CarRepair : public Engine::Behaviour {
public:
    Engine::Handle<TriggerCollider> repairTriggerCollider;
    int32_t repairCostPerDamage = 0;

    static void Reflect(Engine::Reflector<CarRepair>& r) {
        r.Field("repairTriggerCollider", &CarRepair::repairTriggerCollider)
            .Field("repairCostPerDamage", &CarRepair::repairCostPerDamage);
    }
    const char* TypeName() const override { return "CarRepair"; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnRepairEntered(Engine::Collider* other);
};

}  // namespace Keltra::Buildings
