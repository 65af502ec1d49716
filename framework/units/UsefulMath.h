#pragma once
#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {
struct Collision;
class Rigidbody;
}  // namespace Engine

namespace Keltra::Math {

// The arithmetic every unit shares: damage through armor, healing and armor clamps, collision damage, and the
// linear remapping used for falloffs and readouts.
class UsefulMath {
public:
    // Armor takes the damage first; what it cannot hold comes off health, which stops at 0. A negative damage
    // changes nothing.
    static void CalculateRemainingHealthArmorAfterDamage(int32_t damage, int32_t health, int32_t armor,
                                                         int32_t& newHealth, int32_t& newArmor);
    // health + healAmount, at most maxHealth; a negative amount leaves health as it is.
    static int32_t CalculateAppliedHealing(int32_t healAmount, int32_t health, int32_t maxHealth);
    static int32_t CalculateAppliedArmor(int32_t armorAmount, int32_t armor, int32_t maxArmor);
    // 0 below `minVelocity` of relative speed; else |impulse| / 400, times the other body's mass over the own
    // body's when both bodies exist, truncated toward zero.
    static int32_t CalculateAppliedDamageFromCollision(const Engine::Collision& collision, float minVelocity,
                                                       const Engine::Rigidbody* ownRigidbody);
    // The linear map of [fromMin, fromMax] onto [toMin, toMax] (source ranges may run backwards), clamped.
    static float Remap(float from, float fromMin, float fromMax, float toMin, float toMax);
    static float RemapUnclamped(float from, float fromMin, float fromMax, float toMin, float toMax);
    // The point turned about the pivot by Euler angles in degrees, or by a rotation.
    static Engine::Vector3 RotatePointAroundPivot(const Engine::Vector3& point, const Engine::Vector3& pivot,
                                                  const Engine::Vector3& angles);
    static Engine::Vector3 RotatePointAroundPivot(const Engine::Vector3& point, const Engine::Vector3& pivot,
                                                  const Engine::Quaternion& rotation);
};

}  // namespace Keltra::Math
