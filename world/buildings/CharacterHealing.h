#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/helpers/TriggerCollider.h"

namespace Engine {
class Collider;
}

namespace Keltra::Buildings {

// A first-aid post: when something enters the trigger (authored to count the player only), the player's
// current character gets its missing health back for `costPerHealth` "Money" a point, if the purse holds it.
class CharacterHealing : public Engine::Behaviour {
public:
    Engine::Handle<TriggerCollider> healTriggerCollider;
    int32_t costPerHealth = 0;

    static void Reflect(Engine::Reflector<CharacterHealing>& r) {
        r.Field("healTriggerCollider", &CharacterHealing::healTriggerCollider)
            .Field("costPerHealth", &CharacterHealing::costPerHealth);
    }
    const char* TypeName() const override { return "CharacterHealing"; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnHealEntered(Engine::Collider* other);
};

}  // namespace Keltra::Buildings
