#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Weapons {

// A muzzle flash switches itself off again once its burst is over: the weapon only ever switches it on.
class MuzzleFlash : public Engine::Behaviour {
public:
    float burstTime = 0.06f;

    const char* TypeName() const override { return "MuzzleFlash"; }
    static void Reflect(Engine::Reflector<MuzzleFlash>& r) { r.Field("burstTime", &MuzzleFlash::burstTime); }

    void OnEnable() override;

private:
    Engine::Routine SwitchOff();
};

}  // namespace Keltra::Weapons
