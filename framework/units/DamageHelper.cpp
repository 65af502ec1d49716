/*
 * Deals blast damage by collecting colliders in a sphere, resolving each to its unit and damaging
 * that unit once by distance. The outermost blast works in the shared static buffers, while one
 * started from inside ReceiveDamage gets local ones. Ids are recorded before the first damage
 * call, because damage can destroy colliders still waiting in the list.
 */
#include "framework/units/DamageHelper.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "framework/units/IUnit.h"
#include "framework/units/UsefulMath.h"

using Keltra::Math::UsefulMath;
using Keltra::Units::IUnit;

std::vector<Engine::Collider*> DamageHelper::hitColliders(20);
std::vector<IUnit*> DamageHelper::hitUnits(20);

namespace {
// A unit hit by a blast may explode at once itself; that inner blast must not overwrite the outer one's
// buffers while the outer one still walks them.
int areaDepth = 0;

// The ids of the colliders found, taken before any unit is damaged: a damaged unit may destroy colliders at
// once.
std::vector<Engine::ObjectId> hitIds(20);

// Maps the distance onto a falling line, then clamps, since the remap runs past both ends. With
// maxDamage 100, maxDamageDistance 2 and maxDistance 10, distance 6 gives 50, while distance 1
// gives 112.5 and is cut to 100. Fractions are dropped. maxDamage must not be negative, or the
// clamp bounds would be reversed.
int32_t Falloff(float distance, float maxDistance, float maxDamage, float maxDamageDistance) {
    const float damage =
        std::clamp(UsefulMath::RemapUnclamped(distance, maxDamageDistance, maxDistance, maxDamage, 0.0f),
                   0.0f, maxDamage);
    return static_cast<int32_t>(damage);
}
}  // namespace

void DamageHelper::UpdateMaxTargets(int32_t targetMax) {
    if (targetMax <= static_cast<int32_t>(hitColliders.size())) return;
    // Both buffers grow together: there can be as many distinct units as colliders, and the unit
    // list is indexed without a bounds check.
    hitColliders.resize(targetMax);
    hitUnits.resize(targetMax);
}

int32_t DamageHelper::GetDamageByDistance(float distance, float maxDistance, float maxDamage,
                                          float maxDamageDistance) {
    return Falloff(distance, maxDistance, maxDamage, maxDamageDistance);
}

void DamageHelper::DamageAreaRadius(const Engine::Vector3& point, float radius, int32_t maxDamage,
                                    float maxDamageRadius, const std::string& damageSource,
                                    const std::string& instigator, int32_t maxTargets) {
    UpdateMaxTargets(maxTargets);
    std::vector<Engine::Collider*> nestedColliders;
    std::vector<IUnit*> nestedUnits;
    // Read before the counter is raised below; otherwise the outermost blast would take itself for
    // a nested one.
    const bool nested = areaDepth > 0;
    if (nested) {
        nestedColliders.resize(hitColliders.size());
        nestedUnits.resize(hitUnits.size());
    }
    // References to the vectors rather than to their data, so an inner blast may grow and
    // reallocate the shared buffers while the outer loop goes on indexing them.
    std::vector<Engine::Collider*>& colliders = nested ? nestedColliders : hitColliders;
    std::vector<IUnit*>& units = nested ? nestedUnits : hitUnits;
    std::fill(units.begin(), units.end(), nullptr);
    // The destructor lowers the counter on every way out, including an exception from a unit's
    // damage handling.
    struct Depth {
        Depth() { ++areaDepth; }
        ~Depth() { --areaDepth; }
    } depth;
    const int found = Engine::Physics::OverlapSphereNonAlloc(point, radius, colliders.data(),
                                                             static_cast<int>(colliders.size()));
    std::vector<Engine::ObjectId> nestedIds;
    if (nested)
        nestedIds.resize(found);
    else if (hitIds.size() < hitColliders.size())
        hitIds.resize(hitColliders.size());
    std::vector<Engine::ObjectId>& ids = nested ? nestedIds : hitIds;
    for (int i = 0; i < found; ++i) ids[i] = colliders[i]->Id();
    int unitCount = 0;
    for (int i = 0; i < found; ++i) {
        Engine::Collider* c = colliders[i];
        // An earlier unit's damage may have destroyed this collider on the spot.
        if (!Engine::Object::IsAlive(ids[i])) continue;
        IUnit* unit = c->GetComponentInParent<IUnit>();
        // A unit with four colliders is found four times but damaged once. Only the filled part of
        // the list is searched, and its pointers are compared, not followed, as an earlier unit
        // may be gone.
        if (!unit || std::find(units.begin(), units.begin() + unitCount, unit) != units.begin() + unitCount)
            continue;
        units[unitCount++] = unit;
        const Engine::Transform* target = unit->GetShootingTarget();
        const Engine::Vector3 at = target ? target->position() : c->transform()->position();
        const int32_t damage = Falloff(Engine::Vector3::Distance(point, at), radius,
                                       static_cast<float>(maxDamage), maxDamageRadius);
        // A unit whose shooting target lies beyond the radius is still called, with damage 0. The
        // instigator goes before the source here, the reverse of this method's own parameters.
        unit->ReceiveDamage(damage, instigator, damageSource);
    }
}
