#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Signal.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Transform;
}

namespace Keltra::Units {

// Anything that can be shot, blown up or run over: the player, pedestrians, enemies, cars, the helicopter,
// explosive props and training targets. Bullets, explosions, collisions, aiming and the HUD see units only
// through this contract. Instigators name who caused a change ("Player", "Driver", "Other", an enemy's type),
// sources how ("Bullet", "Explosive", "Collision", ...).
class IUnit {
public:
    virtual ~IUnit() = default;

    // Raised by the unit after its health or armor changed.
    virtual Engine::Signal<IUnit*>& OnHealthUpdated() = 0;
    // Raised when the unit dies.
    virtual Engine::Signal<IUnit*>& OnKilled() = 0;

    // "Human.Player", "Human", "Car", "Helicopter", "PropaneTank", or a type from the unit's data.
    virtual std::string GetUnitType() const = 0;
    // Whether aiming may pick the unit now.
    virtual bool IsTargetable() const = 0;
    // The point that shots and distance checks aim at.
    virtual Engine::Transform* GetShootingTarget() const = 0;
    // Where a health bar sits relative to the unit.
    virtual Engine::Vector3 GetHealthBarOffset() const = 0;
    virtual int32_t GetHealth() const = 0;
    virtual int32_t GetMaxHealth() const = 0;
    virtual int32_t GetArmor() const = 0;
    virtual int32_t GetMaxArmor() const = 0;

    virtual void ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                               const std::string& damageSource) = 0;
    virtual void ReceiveHeal(int32_t healAmount, const std::string& healInstigator,
                             const std::string& healSource) = 0;
    virtual void ReceiveArmor(int32_t armorAmount, const std::string& armorInstigator,
                              const std::string& armorSource) = 0;
    // Dies at once.
    virtual void Kill(const std::string& killInstigator, const std::string& damageSource) = 0;
};

}  // namespace Keltra::Units
