#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Signal.h"

namespace Engine {
class GameObject;
}

namespace Keltra::Weapons {

// What a weapon fires: an instant ray, a fan of rays or a flying explosive. Weapons take bullets from their
// pools, configure and fire them, and take them back when `Finished` is raised.
class IBullet {
public:
    virtual ~IBullet() = default;

    virtual Engine::Signal<IBullet*>& Finished() = 0;
    virtual Engine::GameObject* GetGameObject() = 0;
    // True for the ray kinds, which finish inside Fire.
    virtual bool IsInstant() const = 0;
    virtual void SetDamage(int32_t newDamage) = 0;
    virtual void SetInstigator(const std::string& instigator) = 0;
    // Whether the object is destroyed once the bullet finished.
    virtual void SetAutoDestroy(bool newAutoDestroy) = 0;
    virtual void Fire() = 0;
};

}  // namespace Keltra::Weapons
