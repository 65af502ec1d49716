/*
 * Turns one ray hit into an effect request and then into damage. The effect is raised for whatever
 * was struck, while damage needs a live collider with a unit on it or above it.
 */
#include "combat/weapons/BulletHits.h"

#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/units/IUnit.h"

namespace Keltra::Weapons {

void BulletHits::HitEffectName(const Engine::Collider* collider, std::string& out) {
    static const std::string kUnnamed;
    const std::string& material = collider ? collider->material().name : kUnnamed;
    const std::size_t blank = material.find(' ');
    // A leading blank would leave an empty first word, so it counts as unnamed. Without a blank,
    // find gives npos and the whole name is taken: "Wood" becomes "Woodhit".
    if (material.empty() || blank == 0)
        out.assign("Default");
    else
        out.assign(material, 0, blank);
    out.append("hit");
}

void BulletHits::Hit(const Engine::RaycastHit& hit, const Engine::Vector3& origin, int32_t damage,
                     const std::string& instigator) {
    // One record for every hit, so a shot allocates nothing once the names have been seen.
    static SpawnHitFromPoolEventArgs args("", {}, Engine::Quaternion::identity());
    HitEffectName(hit.collider, args.hitDebreeName);
    args.position = hit.point;
    args.rotation = Engine::Quaternion::LookRotation(origin - hit.point, Engine::Vector3::up());
    Events::EventSystem::CallEvent(GameEvent::SpawnHitFromPool, args);
    // Tested after the event, because a listener may have destroyed the collider in the meantime.
    if (!hit.collider || !Engine::Object::IsAlive(hit.collider)) return;
    if (auto* unit = hit.collider->GetComponentInParent<Units::IUnit>())
        unit->ReceiveDamage(damage, instigator, "Bullet");
}

}  // namespace Keltra::Weapons
