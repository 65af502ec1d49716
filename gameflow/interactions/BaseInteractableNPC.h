/*
 * Joins two roles in one component: an object the player can use and a unit that can be targeted.
 * The texts, health values and aim point are public data registered through reflection, and the
 * getters hand them out. Derived characters override the actions and pass their own reflector to
 * ReflectFields, so the base data is registered along with theirs. IUnit is a virtual base, so a
 * class that also inherits it virtually by another route still holds a single unit.
 */
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "framework/units/IUnit.h"
#include "gameflow/game/IInteractable.h"

namespace Keltra::Interactions {

// A character the player can talk to and shoot. The use only announces itself; derived characters decide
// what a use, a hit and a kill do. Heals, armor and requirements are not part of what such a character
// offers: asking for them throws std::logic_error.
class BaseInteractableNPC : public Engine::Behaviour, public IInteractable, public virtual Units::IUnit {
public:
    std::string interactionType;
    std::string interactionText;
    std::string unitType;
    // This class never changes either health value; a derived character that takes damage has to
    // write the field and raise OnHealthUpdated itself.
    int32_t health = 0;
    int32_t maxHealth = 0;
    // Optional aim point, for a character whose own origin is a poor place to shoot at.
    Engine::Handle<Engine::Transform> shootingTarget;
    Engine::Vector3 healthBarOffset;

    static void Reflect(Engine::Reflector<BaseInteractableNPC>& r) { ReflectFields(r); }
    const char* TypeName() const override { return "BaseInteractableNPC"; }

    void Interact() override;
    bool CanInteract() override { return true; }
    Engine::GameObject* GetObjectRef() override { return gameObject(); }
    std::string GetInteractableType() override { return interactionType; }
    std::string GetInteractionText() override { return interactionText; }
    InteractionRequirements GetInteractionRequirements() override;

    // Returned by reference so that listeners connect to the member itself. The signals are
    // private, so derived classes raise them through these accessors.
    Engine::Signal<IUnit*>& OnHealthUpdated() override { return onHealthUpdated_; }
    Engine::Signal<IUnit*>& OnKilled() override { return onKilled_; }
    std::string GetUnitType() const override { return unitType; }
    // True at 0 health as well; a character that should stop being a target has to override it.
    bool IsTargetable() const override { return true; }
    Engine::Transform* GetShootingTarget() const override;
    Engine::Vector3 GetHealthBarOffset() const override { return healthBarOffset; }
    int32_t GetHealth() const override { return health; }
    int32_t GetMaxHealth() const override { return maxHealth; }
    // Armor reads 0 of 0, so a caller that computes a fraction must check the maximum first.
    int32_t GetArmor() const override { return 0; }
    int32_t GetMaxArmor() const override { return 0; }
    void ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                       const std::string& damageSource) override;
    void ReceiveHeal(int32_t healAmount, const std::string& healInstigator,
                     const std::string& healSource) override;
    void ReceiveArmor(int32_t armorAmount, const std::string& armorInstigator,
                      const std::string& armorSource) override;
    void Kill(const std::string& killInstigator, const std::string& damageSource) override;

protected:
    // The base fields, for the Reflect of derived characters too.
    template <class T>
    static void ReflectFields(Engine::Reflector<T>& r) {
        using B = BaseInteractableNPC;
        // Each cast turns a pointer to a base member into a pointer to a member of T, matching the
        // reflector's type. It compiles only while this class is a non-virtual base of T; for the
        // class itself the cast changes nothing.
        r.Field("interactionType", static_cast<std::string T::*>(&B::interactionType))
            .Field("interactionText", static_cast<std::string T::*>(&B::interactionText))
            .Field("unitType", static_cast<std::string T::*>(&B::unitType))
            .Field("health", static_cast<int32_t T::*>(&B::health))
            .Field("maxHealth", static_cast<int32_t T::*>(&B::maxHealth))
            .Field("shootingTarget", static_cast<Engine::Handle<Engine::Transform> T::*>(&B::shootingTarget))
            .Field("healthBarOffset", static_cast<Engine::Vector3 T::*>(&B::healthBarOffset));
    }

private:
    Engine::Signal<IUnit*> onHealthUpdated_;
    Engine::Signal<IUnit*> onKilled_;
};

}  // namespace Keltra::Interactions
