#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Weapons {

// Marks the parts of a weapon model that the weapon needs once it is in the hand.
class WeaponOnCharacter : public Engine::Behaviour {
public:
    Engine::Handle<Engine::Transform> aimDummy;
    Engine::Handle<Engine::Transform> leftHandIKTarget;
    Engine::Handle<Engine::GameObject> muzzleFlash;
    // Shows a loaded round; may be absent.
    Engine::Handle<Engine::GameObject> readyBullet;

    const char* TypeName() const override { return "WeaponOnCharacter"; }
    static void Reflect(Engine::Reflector<WeaponOnCharacter>& r) {
        r.Field("aimDummy", &WeaponOnCharacter::aimDummy)
            .Field("leftHandIKTarget", &WeaponOnCharacter::leftHandIKTarget)
            .Field("muzzleFlash", &WeaponOnCharacter::muzzleFlash)
            .Field("readyBullet", &WeaponOnCharacter::readyBullet);
    }
};

}  // namespace Keltra::Weapons
