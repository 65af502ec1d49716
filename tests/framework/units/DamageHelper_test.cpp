/*
 * Checks area damage: which units a blast reaches, how much each is dealt and what happens when a
 * hit changes the scene during the blast. Units are real game objects with sphere colliders, found
 * through the physics overlap, and DummyUnit records the hits for the tests to read. DamageHelper
 * keeps its collider and unit buffers in static members, so their size carries over from one test
 * to the next and a nested blast meets the same buffers as the outer one.
 */
#include "framework/units/DamageHelper.h"

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/framework/units/UnitFixture.h"
#include "tests/support/TestRuntime.h"

using Engine::GameObject;
using Engine::Vector3;
using UnitTest::DummyUnit;

namespace {

class DamageHelperTest : public TestSupport::RuntimeTest {
protected:
    // A unit whose small body collider sits at `position`.
    DummyUnit* Unit(const Vector3& position, float colliderRadius = 0.25f) {
        GameObject* go = GameObject::Create("Unit");
        go->transform()->SetPosition(position);
        // The collider adds to the unit's reach: with the default 0.25 a blast touches it up to
        // that far beyond its own radius, while the damage follows from the distance to the
        // centre.
        go->AddComponent<Engine::SphereCollider>()->SetRadius(colliderRadius);
        return go->AddComponent<DummyUnit>();
    }
};

TEST_F(DamageHelperTest, DamageFallsOffLinearlyBeyondTheFullDamageRadius) {
    DummyUnit* close = Unit({1, 0, 0});
    DummyUnit* middle = Unit({0, 0, 6});
    DummyUnit* edge =
        Unit({-10, 0, 0}, 0.5f);  // its collider reaches into the blast, its centre is at the edge
    DummyUnit* outside = Unit({0, 11, 0});
    // Full damage holds up to 2 and falls to nothing at 10, so the middle unit at 6 gets 100 * (10
    // - 6) / (10 - 2) = 50. The edge unit is still reported, with a hit of 0; the outside one ends
    // at 10.75 and gets no hit.
    DamageHelper::DamageAreaRadius(Vector3::zero(), 10, 100, 2, "Explosive", "Player", 20);
    ASSERT_EQ(close->hits.size(), 1u);
    EXPECT_EQ(close->hits[0].amount, 100);
    EXPECT_EQ(close->hits[0].instigator, "Player");
    EXPECT_EQ(close->hits[0].source, "Explosive");
    ASSERT_EQ(middle->hits.size(), 1u);
    EXPECT_EQ(middle->hits[0].amount, 50);
    ASSERT_EQ(edge->hits.size(), 1u);
    EXPECT_EQ(edge->hits[0].amount, 0);
    EXPECT_TRUE(outside->hits.empty());
}

TEST_F(DamageHelperTest, DistanceIsMeasuredToTheShootingTargetAndEachUnitIsHitOnce) {
    DummyUnit* unit = Unit({0, 0, 3});
    // Two more colliders on the same unit, one on a child.
    unit->gameObject()->AddComponent<Engine::BoxCollider>();
    // The arm ends up at 2 from the blast, where the damage would be the full 100; measuring to
    // the unit's own position at 3 would give 90.
    GameObject* arm = GameObject::Create("Arm", unit->transform());
    arm->transform()->SetLocalPosition({0, 0, -1});
    arm->AddComponent<Engine::SphereCollider>();
    GameObject* head = GameObject::Create("Head", unit->transform());
    head->transform()->SetLocalPosition({0, 0, 4});  // 7 from the blast
    unit->shootingTarget = head->transform();
    // Measured to the head: 100 * (12 - 7) / (12 - 2) = 50.
    DamageHelper::DamageAreaRadius(Vector3::zero(), 12, 100, 2, "CarExplosion", "Other", 20);
    ASSERT_EQ(unit->hits.size(), 1u);
    EXPECT_EQ(unit->hits[0].amount, 50);
}

TEST_F(DamageHelperTest, BuffersGrowToTheLargestTargetCountAndNeverShrink) {
    DamageHelper::UpdateMaxTargets(20);
    // Read back and not assumed to be 20, because an earlier test in the same process may have
    // grown the buffer.
    const size_t start = DamageHelper::hitColliders.size();
    EXPECT_GE(start, 20u);
    std::vector<DummyUnit*> units;
    // The units stand 0.1 apart, the last at 2.9, so all 30 lie inside the blast and only the
    // buffer size can limit the hits.
    for (int i = 0; i < 30; ++i) units.push_back(Unit({0.1f * i, 0, 0}));
    DamageHelper::DamageAreaRadius(Vector3::zero(), 5, 10, 5, "Explosive", "Player", 5);
    // A smaller maxTargets does not shrink the buffer: as many colliders as it holds are looked at.
    const int firstPass = std::min<int>(30, static_cast<int>(start));
    int hit = 0;
    for (auto* u : units) hit += static_cast<int>(u->hits.size());
    EXPECT_EQ(hit, firstPass);
    DamageHelper::DamageAreaRadius(Vector3::zero(), 5, 10, 5, "Explosive", "Player", 80);
    EXPECT_EQ(DamageHelper::hitColliders.size(), 80u);
    EXPECT_EQ(DamageHelper::hitUnits.size(), 80u);
    DamageHelper::UpdateMaxTargets(10);
    EXPECT_EQ(DamageHelper::hitColliders.size(), 80u);
    hit = 0;
    for (auto* u : units) hit += static_cast<int>(u->hits.size());
    // Hits add up over both blasts: with a starting size of 20, the first gives 20 and the second
    // 30, so 50.
    EXPECT_EQ(hit, firstPass + 30);
}

TEST_F(DamageHelperTest, AUnitExplodingWhenHitDoesNotDisturbTheOuterBlast) {
    DummyUnit* tank = Unit({1, 0, 0});
    DummyUnit* a = Unit({0, 0, 2});
    DummyUnit* b = Unit({0, 0, -2});
    DummyUnit* far = Unit({20, 0, 0});
    // The second blast starts while the outer one is still handing out damage. It lies 19 away
    // from the tank with a radius of 3, so it cannot hit the tank again and recurse.
    tank->onDamage = [] { DamageHelper::DamageAreaRadius({20, 0, 0}, 3, 40, 1, "Explosive", "Other", 20); };
    DamageHelper::DamageAreaRadius(Vector3::zero(), 5, 100, 1, "Explosive", "Player", 20);
    EXPECT_EQ(tank->hits.size(), 1u);
    EXPECT_EQ(a->hits.size(), 1u);
    EXPECT_EQ(b->hits.size(), 1u);
    // This unit is beyond the outer blast's radius of 5, so its one hit can only come from the
    // nested blast.
    ASSERT_EQ(far->hits.size(), 1u);
    EXPECT_EQ(far->hits[0].amount, 40);
}

TEST_F(DamageHelperTest, AUnitDestroyedOnTheSpotByAnEarlierOneIsSkipped) {
    DummyUnit* x = Unit({1, 0, 0});
    DummyUnit* y = Unit({-1, 0, 0});
    // Handles turn false once their object is destroyed; the raw pointers x and y would dangle.
    // The order in which the overlap reports the two units is not fixed, so both get the same
    // callback.
    Engine::Handle<DummyUnit> hx = x, hy = y;
    x->onDamage = [hy] {
        if (hy) Engine::Object::DestroyImmediate(hy->gameObject());
    };
    y->onDamage = [hx] {
        if (hx) Engine::Object::DestroyImmediate(hx->gameObject());
    };
    DamageHelper::DamageAreaRadius(Vector3::zero(), 5, 100, 1, "Explosive", "Player", 20);
    // Whichever was reached first destroyed the other before it could be reached.
    ASSERT_NE(static_cast<bool>(hx), static_cast<bool>(hy));
    EXPECT_EQ((hx ? hx.Get() : hy.Get())->hits.size(), 1u);
}

// Arguments are distance, radius, damage and full-damage radius. At 9 the result is 100 * 1 / 8 =
// 12.5, given as 12; beyond the radius it stays 0 and does not go negative.
TEST(DamageHelper, DamageByDistanceTable) {
    struct Case {
        float distance;
        int32_t expected;
    } cases[] = {{0, 100}, {1, 100}, {2, 100}, {6, 50}, {9, 12}, {10, 0}, {15, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DamageHelper::GetDamageByDistance(c.distance, 10, 100, 2), c.expected) << c.distance;
}

}  // namespace
