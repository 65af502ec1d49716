#pragma once
#include "engine/core/GameObject.h"
#include "gameflow/interactions/BaseInteractableNPC.h"

namespace Keltra::Interactions {

// A thug the player can shake down: a use pays 150 "Money" and, like a hit or a run-over, turns him into
// the hostile `aggresiveTolvaran` (a child object kept switched off), which takes his place.
class ThugInteractable : public BaseInteractableNPC {
public:
    static constexpr int32_t kShakeDownMoney = 150;

    Engine::Handle<Engine::GameObject> aggresiveTolvaran;
    Engine::Handle<Engine::GameObject> interactable;

    static void Reflect(Engine::Reflector<ThugInteractable>& r) {
        ReflectFields(r);
        r.Field("aggresiveTolvaran", &ThugInteractable::aggresiveTolvaran)
            .Field("interactable", &ThugInteractable::interactable);
    }
    const char* TypeName() const override { return "ThugInteractable"; }

    void Interact() override;
    void ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                       const std::string& damageSource) override;
    void Kill(const std::string& killInstigator, const std::string& damageSource) override;

    bool aggresive() const { return aggresive_; }
    // From false to true turns the thug hostile; once hostile he stays so.
    void SetAggresive(bool value);

private:
    void TurnAggresive();

    bool aggresive_ = false;
};

}  // namespace Keltra::Interactions
