/*
 * Checks the damage, healing, remapping, rotation and collision formulas with fixed inputs and
 * worked results. Most are plain functions tested without any setup. The collision tests need a
 * runtime, because the masses come from rigid bodies on game objects, but the collision itself is
 * filled in by hand and no physics step runs.
 */
#include "framework/units/UsefulMath.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestRuntime.h"

using Keltra::Math::UsefulMath;

namespace {

TEST(UsefulMath, DamageGoesThroughArmorFirst) {
    struct Case {
        int damage, health, armor, newHealth, newArmor;
    } cases[] = {
        {30, 100, 20, 90, 0},
        {15, 100, 20, 100, 5},
        {50, 30, 0, 0, 0},
        {50, 100, 50, 100, 0},
        {200, 100, 50, 0, 0},
        {0, 100, 20, 100, 20},
        {10, 0, 0, 0, 0},
        {100, 100, 0, 0, 0},
        {-40, 100, 20, 100, 20},  // a negative damage heals nothing and costs no armor
        {std::numeric_limits<int32_t>::max(), 100, 50, 0, 0},
    };
    // Armor absorbs first and health takes the rest: 30 damage on 100/20 uses up the 20 armor and
    // leaves 10 for health, giving 90/0. Neither value drops below 0.
    for (const Case& c : cases) {
        // -1 is no valid result, so an output the function failed to write would show.
        int32_t health = -1, armor = -1;
        UsefulMath::CalculateRemainingHealthArmorAfterDamage(c.damage, c.health, c.armor, health, armor);
        EXPECT_EQ(health, c.newHealth) << c.damage << " on " << c.health << "/" << c.armor;
        EXPECT_EQ(armor, c.newArmor) << c.damage << " on " << c.health << "/" << c.armor;
    }
}

TEST(UsefulMath, HealingAndArmorAreClampedAndNeverLower) {
    EXPECT_EQ(UsefulMath::CalculateAppliedHealing(30, 90, 100), 100);
    EXPECT_EQ(UsefulMath::CalculateAppliedHealing(5, 90, 100), 95);
    EXPECT_EQ(UsefulMath::CalculateAppliedHealing(-10, 90, 100), 90);
    // 90 plus the largest int32 does not fit in 32 bits; the result must still be the maximum and
    // not a wrapped negative number.
    EXPECT_EQ(UsefulMath::CalculateAppliedHealing(std::numeric_limits<int32_t>::max(), 90, 100), 100);
    EXPECT_EQ(UsefulMath::CalculateAppliedArmor(50, 60, 100), 100);
    EXPECT_EQ(UsefulMath::CalculateAppliedArmor(-5, 60, 100), 60);
    EXPECT_EQ(UsefulMath::CalculateAppliedArmor(20, 0, 100), 20);
}

TEST(UsefulMath, RemapClampedAndUnclamped) {
    EXPECT_FLOAT_EQ(UsefulMath::Remap(150, 100, 200, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(UsefulMath::Remap(250, 100, 200, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(UsefulMath::Remap(50, 100, 200, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(UsefulMath::Remap(150, 200, 100, 0, 1), 0.5f);
    // The input range may run downwards. 250 lies before its start at 200, so the result is held
    // at the first output value, 2; 150 is halfway and gives 2 + 0.5 * 8 = 6.
    EXPECT_FLOAT_EQ(UsefulMath::Remap(250, 200, 100, 2, 10), 2.0f);
    EXPECT_FLOAT_EQ(UsefulMath::Remap(150, 200, 100, 2, 10), 6.0f);
    // Past the end the line simply continues: 150 / 100 = 1.5. The next case has a falling output
    // range, (6 - 2) / 8 = 0.5 of the way from 100 to 0.
    EXPECT_FLOAT_EQ(UsefulMath::RemapUnclamped(250, 100, 200, 0, 1), 1.5f);
    EXPECT_FLOAT_EQ(UsefulMath::RemapUnclamped(6, 2, 10, 100, 0), 50.0f);
}

TEST(UsefulMath, RotatesAboutAPivot) {
    using Engine::Quaternion;
    using Engine::Vector3;
    // A positive yaw turns +Z toward +X, so +X goes toward -Z.
    EXPECT_EQ(UsefulMath::RotatePointAroundPivot({2, 0, 1}, {1, 0, 1}, Vector3{0, 90, 0}), Vector3(1, 0, 0));
    // The point is 1 along +X from the pivot; turned, that offset is (0, 0, -1), and adding the
    // pivot gives (1, 0, 0). Angles and quaternion must agree.
    EXPECT_EQ(UsefulMath::RotatePointAroundPivot({2, 0, 1}, {1, 0, 1}, Quaternion::Euler(0, 90, 0)),
              Vector3(1, 0, 0));
    EXPECT_EQ(UsefulMath::RotatePointAroundPivot({5, 5, 5}, {5, 5, 5}, Vector3{30, 60, 90}),
              Vector3(5, 5, 5));
}

class CollisionDamage : public TestSupport::RuntimeTest {
protected:
    Engine::Rigidbody* Body(float mass) {
        auto* rb = Engine::GameObject::Create("Body")->AddComponent<Engine::Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
};

TEST_F(CollisionDamage, ImpulseOver400ScaledByTheMassRatio) {
    Engine::Rigidbody* own = Body(1000);
    Engine::Rigidbody* heavy = Body(2000);
    Engine::Collision c;
    c.relativeVelocity = {0, 0, 10};
    c.impulse = {0, 3000, 4000};  // 5000 long
    // 5000 / 400 = 12.5, given as 12. Without an own body there is no mass ratio to apply.
    EXPECT_EQ(UsefulMath::CalculateAppliedDamageFromCollision(c, 8, nullptr), 12);
    EXPECT_EQ(UsefulMath::CalculateAppliedDamageFromCollision(c, 8, own), 12);  // the other side has no body
    c.rigidbody = heavy;
    // The ratio is the other mass over the own one, 2000 / 1000 = 2. The fraction is dropped only
    // after scaling: 12.5 * 2 = 25, where 12 * 2 would give 24.
    EXPECT_EQ(UsefulMath::CalculateAppliedDamageFromCollision(c, 8, own), 25);
    EXPECT_EQ(UsefulMath::CalculateAppliedDamageFromCollision(c, 8, nullptr), 12);
    c.impulse = {0, 0, 399};
    // 399 / 400 is less than one whole point, so no damage is left.
    EXPECT_EQ(UsefulMath::CalculateAppliedDamageFromCollision(c, 8, nullptr), 0);
    // Below the minimum relative speed nothing counts, whatever the impulse.
    c.relativeVelocity = {0, 7.9f, 0};
    c.impulse = {0, 1e9f, 0};
    EXPECT_EQ(UsefulMath::CalculateAppliedDamageFromCollision(c, 8, own), 0);
    // A speed of exactly the minimum counts. The damage, 1e15 / 400 * 2 = 5e12, is far beyond
    // int32 and has to be capped before the conversion, which is undefined for values out of
    // range.
    c.relativeVelocity = {0, 8, 0};
    c.impulse = {0, 1e15f, 0};
    EXPECT_EQ(UsefulMath::CalculateAppliedDamageFromCollision(c, 8, own),
              std::numeric_limits<int32_t>::max());
}

}  // namespace
