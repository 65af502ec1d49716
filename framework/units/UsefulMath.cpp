/*
 * Holds the stateless arithmetic behind damage, healing, collisions, range mapping and rotation
 * about a point. Health and armor sums are done in 64 bits and narrowed at the end, so extreme
 * amounts saturate instead of wrapping.
 */
#include "framework/units/UsefulMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace Keltra::Math {

namespace {
int32_t ClampToInt(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

// Armor absorbs damage first and only the excess reaches health. Damage 30 against health 100 and
// armor 20 leaves armor 0 and health 90.
void UsefulMath::CalculateRemainingHealthArmorAfterDamage(int32_t damage, int32_t health, int32_t armor,
                                                          int32_t& newHealth, int32_t& newArmor) {
    // Negative damage counts as 0, so it cannot heal.
    const int64_t d = std::max(0, damage);
    if (armor > 0) {
        const int64_t left = armor - d;
        if (left >= 0) {
            newArmor = ClampToInt(left);
            newHealth = health;
            return;
        }
        newArmor = 0;
        newHealth = ClampToInt(std::max<int64_t>(0, health - (d - armor)));
        return;
    }
    newArmor = 0;
    newHealth = ClampToInt(std::max<int64_t>(0, health - d));
}

int32_t UsefulMath::CalculateAppliedHealing(int32_t healAmount, int32_t health, int32_t maxHealth) {
    // Summed wide, so a huge amount cannot wrap around into a loss.
    const int64_t h = static_cast<int64_t>(health) + healAmount;
    // A negative amount changes nothing, so healing cannot be used to take health away.
    if (h < health) return health;
    // Health 90 healed by 30 with a maximum of 100 ends at 100.
    return ClampToInt(std::min<int64_t>(h, maxHealth));
}

int32_t UsefulMath::CalculateAppliedArmor(int32_t armorAmount, int32_t armor, int32_t maxArmor) {
    return CalculateAppliedHealing(armorAmount, armor, maxArmor);
}

int32_t UsefulMath::CalculateAppliedDamageFromCollision(const Engine::Collision& collision, float minVelocity,
                                                        const Engine::Rigidbody* ownRigidbody) {
    // Contacts slower than the threshold do no damage, however large their impulse.
    if (collision.relativeVelocity.magnitude() < minVelocity) return 0;
    double damage = collision.impulse.magnitude() / 400.0;
    // A heavier opponent hurts more: impulse 4000 gives 10, doubled to 20 when the other body has
    // twice this one's mass. Without both bodies the impulse alone counts.
    if (ownRigidbody && collision.rigidbody) damage *= collision.rigidbody->mass() / ownRigidbody->mass();
    // A zero own mass makes the ratio infinite or not a number; such a hit counts as 0.
    if (!std::isfinite(damage)) return 0;
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined.
    return ClampToInt(static_cast<int64_t>(std::clamp(damage, -2147483648.0, 2147483647.0)));
}

float UsefulMath::RemapUnclamped(float from, float fromMin, float fromMax, float toMin, float toMax) {
    // Extrapolates outside the source range, whose ends must differ. Mapping 5 from 0..10 onto
    // 100..0 gives 50.
    return (from - fromMin) / (fromMax - fromMin) * (toMax - toMin) + toMin;
}

float UsefulMath::Remap(float from, float fromMin, float fromMax, float toMin, float toMax) {
    const float v = RemapUnclamped(from, fromMin, fromMax, toMin, toMax);
    // Expects toMin not above toMax. A descending target range needs RemapUnclamped and a clamp of
    // the caller's own, as the blast falloff does.
    if (v < toMin) return toMin;
    return std::min(v, toMax);
}

Engine::Vector3 UsefulMath::RotatePointAroundPivot(const Engine::Vector3& point, const Engine::Vector3& pivot,
                                                   const Engine::Vector3& angles) {
    return RotatePointAroundPivot(point, pivot, Engine::Quaternion::Euler(angles));
}

Engine::Vector3 UsefulMath::RotatePointAroundPivot(const Engine::Vector3& point, const Engine::Vector3& pivot,
                                                   const Engine::Quaternion& rotation) {
    // Moves the pivot to the origin, rotates there and moves back, so the distance to the pivot is
    // kept for a unit quaternion.
    return rotation * (point - pivot) + pivot;
}

}  // namespace Keltra::Math
