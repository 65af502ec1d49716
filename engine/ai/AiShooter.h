#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/ai/AiLayerMask.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

// One entry of a shooter's on-shot list as data: a method registered under a component type name, called on
// that component of `target` (the shooter's own object or a parent when unset).
struct AiShotHook {
    Handle<GameObject> target;
    std::string component;
    std::string method;
    static void Reflect(Reflector<AiShotHook>& r);
};

// Methods that data may name in on-shot lists ("Enemy" / "ShootRaycast"); registered by the game's .cpp
// files next to the component.
class AiShotMethods {
public:
    using Method = void (*)(Component& receiver);
    static bool Register(const char* component, const char* method, Method call);
    static Method Find(const std::string& component, const std::string& method);
};

// The AI's gun hand: the current weapon object (its pose is the muzzle's), the fire rate in rounds per
// minute, the range, and a line-of-sight check. TryFire turns the weapon object to the target and, when the
// rate allows and the target is in range and in sight, calls every on-shot hook: the shot itself is the
// game's business.
class AiShooter : public Behaviour {
public:
    static constexpr int kRayBufferSize = 4;

    Handle<GameObject> weaponObject;
    float fireRate = 30.0f;  // rounds per minute
    float range = 40.0f;
    // What blocks sight. The target's own colliders never do.
    AiLayerMask sightLayers;
    // Height above the target's origin that the weapon aims at.
    float aimHeight = 1.0f;
    std::vector<AiShotHook> onShotHooks;

    const char* TypeName() const override { return "AiShooter"; }
    static void Reflect(Reflector<AiShooter>& r);
    void Start() override;

    GameObject* currentWeapon() const { return weaponObject.Get(); }
    void SetCurrentWeapon(GameObject* weapon) { weaponObject = weapon; }

    bool InRange(const Transform& target) const;
    bool HasLineOfSight(const Transform& target);
    // Aims and, when ready, in range and in sight, shoots; true when a shot went off.
    bool TryFire(Transform* target);
    // Shoots at once along the weapon's current forward, skipping the checks.
    void Fire();
    int shotsFired() const { return shotsFired_; }
    Signal<AiShooter*>& onShot() { return onShot_; }

private:
    Vector3 AimPoint(const Transform& target) const;
    void ResolveHooks();

    struct BoundHook {
        Handle<Component> receiver;
        AiShotMethods::Method call = nullptr;
    };
    std::vector<BoundHook> hooks_;
    bool hooksResolved_ = false;
    float nextShotTime_ = 0.0f;
    int shotsFired_ = 0;
    std::array<RaycastHit, kRayBufferSize> rayHits_{};
    Signal<AiShooter*> onShot_;
};

}  // namespace Engine
