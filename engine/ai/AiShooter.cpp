/*
 * Turns a weapon towards a target and fires it by calling component methods that data names as
 * strings. Methods are registered under a type and method name, and the hook list is bound to
 * receivers at Start, or at the first shot if that comes earlier. TryFire goes through aim, rate,
 * range and sight in that order; Fire calls the bound hooks before it signals onShot.
 */
#include "engine/ai/AiShooter.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace Engine {

TOLVARAN_COMPONENT(AiShooter, "AiShooter");

void AiShotHook::Reflect(Reflector<AiShotHook>& r) {
    r.Field("target", &AiShotHook::target);
    r.Field("component", &AiShotHook::component);
    r.Field("method", &AiShotHook::method);
}

void AiShooter::Reflect(Reflector<AiShooter>& r) {
    r.Field("weaponObject", &AiShooter::weaponObject);
    r.Field("fireRate", &AiShooter::fireRate);
    r.Field("range", &AiShooter::range);
    r.Field("sightLayers", &AiShooter::sightLayers);
    r.Field("aimHeight", &AiShooter::aimHeight);
    r.Field("onShot", &AiShooter::onShotHooks);
}

namespace {
std::map<std::string, AiShotMethods::Method>& Methods() {
    // Built on first use, so a registration made during another file's static initialisation finds
    // the map ready, whatever the order of the files.
    static std::map<std::string, AiShotMethods::Method> methods;
    return methods;
}
std::string MethodKey(const std::string& component, const std::string& method) {
    return component + "." + method;
}
}  // namespace

bool AiShotMethods::Register(const char* component, const char* method, Method call) {
    Methods()[MethodKey(component, method)] = call;
    // The constant result lets the initialiser of a static variable make the registration.
    return true;
}

AiShotMethods::Method AiShotMethods::Find(const std::string& component, const std::string& method) {
    auto it = Methods().find(MethodKey(component, method));
    return it == Methods().end() ? nullptr : it->second;
}

void AiShooter::Start() {
    ResolveHooks();
}

void AiShooter::ResolveHooks() {
    hooksResolved_ = true;
    hooks_.clear();
    hooks_.reserve(onShotHooks.size());
    for (const AiShotHook& hook : onShotHooks) {
        BoundHook bound;
        bound.call = AiShotMethods::Find(hook.component, hook.method);
        GameObject* first = hook.target.Get() ? hook.target.Get() : gameObject();
        // Climbs from the starting object through its parents, so the nearest component of the
        // named type wins. An explicit target is searched upwards in the same way.
        for (Transform* t = first->transform(); t && !bound.receiver.Get(); t = t->parent())
            for (const auto& c : t->gameObject()->components())
                if (hook.component == c->TypeName()) {
                    bound.receiver = c.get();
                    break;
                }
        // Entries without a method or receiver are dropped here, which is why Fire can use the
        // call pointer unchecked.
        if (!bound.call || !bound.receiver.Get()) {
            EngineLog::Warning("AI shooter on '" + name() + "': no " + hook.component + "." + hook.method +
                               " to call on a shot");
            continue;
        }
        hooks_.push_back(bound);
    }
}

Vector3 AiShooter::AimPoint(const Transform& target) const {
    return target.position() + Vector3::up() * aimHeight;
}

bool AiShooter::InRange(const Transform& target) const {
    const GameObject* weapon = currentWeapon() ? currentWeapon() : gameObject();
    // Measured to the raised aim point: with range 40 and aim height 1, a target 40 units away
    // level with the weapon is just out of range (about 40.01).
    return Vector3::Distance(weapon->transform()->position(), AimPoint(target)) <= range;
}

bool AiShooter::HasLineOfSight(const Transform& target) {
    const GameObject* weapon = currentWeapon() ? currentWeapon() : gameObject();
    const Vector3 origin = weapon->transform()->position();
    const Vector3 toTarget = AimPoint(target) - origin;
    const float distance = toTarget.magnitude();
    // A direction cannot be formed from so short a vector, so sight counts as clear.
    if (distance < 1e-4f) return true;
    const int hits = Physics::RaycastNonAlloc(origin, toTarget / distance, rayHits_.data(), kRayBufferSize,
                                              distance, sightLayers.mask, QueryTriggerInteraction::Ignore,
                                              transform()->root()->gameObject());
    // Roots are compared, so a hit on any collider in the target's hierarchy counts as seeing it.
    const Transform* targetRoot = target.root();
    for (int i = 0; i < hits; ++i) {
        const Collider* c = rayHits_[i].collider;
        if (!c) continue;
        // Nearest first: the first thing that is not the target stands in the way.
        return c->transform()->root() == targetRoot;
    }
    return true;
}

bool AiShooter::TryFire(Transform* target) {
    if (!target) return false;
    GameObject* weapon = currentWeapon() ? currentWeapon() : gameObject();
    const Vector3 aim = AimPoint(*target) - weapon->transform()->position();
    // Done before the rate check, so the weapon keeps tracking the target between shots.
    if (aim.sqrMagnitude() > 1e-8f) weapon->transform()->SetRotation(Quaternion::LookRotation(aim));
    const float now = Time::time();
    if (now < nextShotTime_ || fireRate <= 0.0f) return false;
    if (!InRange(*target) || !HasLineOfSight(*target)) return false;
    // At 30 rounds per minute the next shot waits 60 / 30 = 2 seconds. The time is set before
    // Fire, so a hook that calls TryFire again is held back.
    nextShotTime_ = now + 60.0f / fireRate;
    Fire();
    return true;
}

void AiShooter::Fire() {
    if (!hooksResolved_) ResolveHooks();
    ++shotsFired_;
    for (const BoundHook& hook : hooks_)
        if (Component* receiver = hook.receiver.Get()) hook.call(*receiver);
    onShot_.Invoke(this);
}

}  // namespace Engine
