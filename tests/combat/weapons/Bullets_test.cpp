/*
 * Fires bullets built from the game's templates at recording units in a real physics world and
 * compares the damage, hit effects and bullet state that result. Raycast bullets do their work
 * inside Fire, so their results are read at once, while the rocket needs frames run after Fire to
 * fly and blast. Targets must be placed before Fire.
 */
#include <gtest/gtest.h>

#include "combat/weapons/BulletHits.h"
#include "combat/weapons/FlyingExplosiveBullet.h"
#include "combat/weapons/InstantRaycastBullet.h"
#include "combat/weapons/ScatterRaycastBullet.h"
#include "engine/data/Template.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/combat/weapons/WeaponFixture.h"

namespace {

using Keltra::Weapons::FlyingExplosiveBullet;
using Keltra::Weapons::InstantRaycastBullet;
using Keltra::Weapons::ScatterRaycastBullet;
using WeaponTest::HitRecorder;
using WeaponTest::RecordingUnit;

class BulletTest : public WeaponTest::WeaponTest {
protected:
    static Engine::GameObject* FromTemplate(const std::string& key, Engine::Vector3 at,
                                            Engine::Quaternion facing = Engine::Quaternion::identity()) {
        return Engine::Instantiate(*Engine::Templates::Get(key), at, facing);
    }
};

TEST_F(BulletTest, HitEffectNamesComeFromTheSurfacesFirstWord) {
    struct Case {
        const char* material;
        const char* effect;
    };
    // The first word ends at the first space, so "Metal (Instance)" and "Metal" both give
    // "Metalhit", and an empty name falls back to "Defaulthit".
    const Case cases[] = {
        {"Metal (Instance)", "Metalhit"}, {"Metal", "Metalhit"}, {"Wood", "Woodhit"}, {"", "Defaulthit"}};
    for (const Case& c : cases) {
        Engine::GameObject* go = Box(std::string("Surface") + c.material, {0, 0, 0}, {1, 1, 1}, c.material);
        std::string name;
        Keltra::Weapons::BulletHits::HitEffectName(go->GetComponent<Engine::Collider>(), name);
        EXPECT_EQ(name, c.effect) << c.material;
        Engine::Object::DestroyImmediate(go);
    }
}

TEST_F(BulletTest, TheRayHitsTheNearestUnitOnlyAndAsksForItsHitEffect) {
    // The far unit is made first, so creation order cannot pass for distance. The front faces lie
    // at 9.5 and 4.5, with the wall's at 6.75 between them.
    RecordingUnit* far = Unit("Far", {0, 1, 10}, {1, 2, 1}, "Metal (Instance)");
    RecordingUnit* near = Unit("Near", {0, 1, 5}, {1, 2, 1}, "Metal (Instance)");
    Box("Wall", {0, 1, 7}, {4, 4, 0.5f});
    Frames(1);
    HitRecorder hits;
    Engine::GameObject* go = FromTemplate("Weapons/RifleBullet", {0, 1, 0});
    auto* bullet = go->GetComponent<InstantRaycastBullet>();
    bullet->SetDamage(20);
    bullet->SetInstigator("Player");
    int finished = 0;
    bullet->Finished().Connect([&finished](Keltra::Weapons::IBullet*) { ++finished; });
    bullet->Fire();
    ASSERT_EQ(near->damage.size(), 1u);
    EXPECT_EQ(near->damage[0].amount, 20);
    EXPECT_EQ(near->damage[0].instigator, "Player");
    EXPECT_EQ(near->damage[0].source, "Bullet");
    EXPECT_TRUE(far->damage.empty());
    EXPECT_EQ(hits.names, std::vector<std::string>{"Metalhit"});
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(go->IsDestroyPending()) << "a bullet left to destroy itself does";
}

TEST_F(BulletTest, MoreHitsGoToTheNearestInOrderAndLeaveOutThePlayersLayer) {
    // At 2 the player is the nearest in line. If its layer counted, it would use up one of the two
    // hits and the unit at 8 would get nothing.
    RecordingUnit* player = Unit("Player", {0, 1, 2});
    player->gameObject()->layer = Keltra::Helpers::GameLayers::Player;
    RecordingUnit* first = Unit("First", {0, 1, 5});
    RecordingUnit* second = Unit("Second", {0, 1, 8});
    RecordingUnit* third = Unit("Third", {0, 1, 11});
    Frames(1);
    Engine::GameObject* go = FromTemplate("Weapons/RifleBullet", {0, 1, 0});
    auto* bullet = go->GetComponent<InstantRaycastBullet>();
    bullet->maxHits = 2;
    bullet->SetDamage(15);
    bullet->SetAutoDestroy(false);
    bullet->Fire();
    EXPECT_TRUE(player->damage.empty()) << "the player's bullets never hit the player";
    EXPECT_EQ(first->Total(), 15);
    EXPECT_EQ(second->Total(), 15);
    EXPECT_TRUE(third->damage.empty());
    EXPECT_FALSE(go->IsDestroyPending());
}

TEST_F(BulletTest, ScatteredRaysShareTheDamageTruncated) {
    struct Case {
        int32_t total;
        std::size_t rays;
        int32_t perRay;
    };
    // Integer division drops the rest: 12 / 5 gives 2 and 25 / 4 gives 6. No rays gives 0 instead
    // of a division by zero.
    for (const Case& c : {Case{12, 5, 2}, Case{25, 4, 6}, Case{60, 6, 10}, Case{5, 0, 0}})
        EXPECT_EQ(ScatterRaycastBullet::DamagePerRay(c.total, c.rays), c.perRay) << c.total << "/" << c.rays;

    RecordingUnit* unit = Unit("Target", {0, 1, 6}, {3, 3, 1});
    Frames(1);
    Engine::GameObject* go = FromTemplate("Weapons/ShotgunShell", {0, 1, 0});
    auto* shell = go->GetComponent<ScatterRaycastBullet>();
    // Five zero angles send the rays along one line into the same box. Each deals 2, so the total
    // is 10 and the remaining 2 of the 12 are lost.
    shell->rayAngles.assign(5, Engine::Vector3::zero());
    shell->SetDamage(12);
    shell->Fire();
    ASSERT_EQ(unit->damage.size(), 5u) << "one hit per ray";
    EXPECT_EQ(unit->Total(), 10);
}

TEST_F(BulletTest, RayAnglesTurnZThenXThenY) {
    struct Case {
        Engine::Vector3 forward;
        Engine::Vector3 angles;
        Engine::Vector3 direction;
    };
    // The rows with two angles settle the order. For {90, 90, 0}, X first turns +Z down to -Y,
    // which Y then leaves alone; Y first would end at +X. For {90, 0, 90}, Z first leaves +Z alone
    // and X turns it down; X first would let Z swing it to +X. The rows with a forward of +X show
    // that the angles turn the given forward and do not replace it.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 0}, {0, 0, 1}},    {{0, 0, 1}, {0, 90, 0}, {1, 0, 0}},
        {{0, 0, 1}, {-90, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {90, 90, 0}, {0, -1, 0}},
        {{0, 0, 1}, {90, 0, 90}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 90, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        const Engine::Vector3 d = ScatterRaycastBullet::RayDirection(c.forward, c.angles);
        EXPECT_NEAR((d - c.direction).magnitude(), 0.0f, 1e-4f)
            << c.angles.x << "," << c.angles.y << "," << c.angles.z << " -> " << d.x << "," << d.y << ","
            << d.z;
    }
}

class RocketTest : public BulletTest {
protected:
    FlyingExplosiveBullet* Rocket(Engine::Vector3 at, float flySpeed) {
        Engine::GameObject* go = FromTemplate("Weapons/LauncherRocket", at);
        auto* rocket = go->GetComponent<FlyingExplosiveBullet>();
        rocket->flySpeed = flySpeed;
        // The rocket must outlast its blast so that tests can read its state and fire it again.
        rocket->SetAutoDestroy(false);
        rocket->Finished().Connect([this](Keltra::Weapons::IBullet*) { ++finished; });
        return rocket;
    }
    int finished = 0;
};

TEST_F(RocketTest, InTheOpenItBlastsAfterItsFlightTimeWhereItIs) {
    FlyingExplosiveBullet* rocket = Rocket({0, 1, 0}, 10);
    rocket->Fire();
    // The two runs bracket a flight time of 5 s, which at 10 units a second puts the blast near
    // 50. The tolerance of 0.5 covers three frames of about 0.17 each.
    RunSeconds(4.9);
    EXPECT_FALSE(rocket->exploded);
    RunSeconds(0.2);
    EXPECT_TRUE(rocket->exploded);
    EXPECT_NEAR(rocket->transform()->position().z, 50.0f, 0.5f);
    EXPECT_FALSE(rocket->bulletMesh->enabled());
}

TEST_F(RocketTest, TheBlastDamagesByDistanceForItsInstigatorAndTheRocketIsReusable) {
    RecordingUnit* unit = Unit("Bystander", {7.5f, 1, 0}, {0.5f, 0.5f, 0.5f});
    // A speed of 0 keeps the blast at the start point, 7.5 from the unit's centre, so the expected
    // 30 belongs to a fixed distance.
    FlyingExplosiveBullet* rocket = Rocket({0, 1, 0}, 0);
    rocket->SetInstigator("Player");
    rocket->Fire();
    RunSeconds(5.1);
    ASSERT_EQ(unit->damage.size(), 1u);
    EXPECT_EQ(unit->damage[0].amount, 30);
    EXPECT_EQ(unit->damage[0].source, "Explosive");
    EXPECT_EQ(unit->damage[0].instigator, "Player");
    EXPECT_EQ(finished, 0) << "the effect plays out first";
    RunSeconds(1.0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(rocket->exploded);
    EXPECT_FALSE(rocket->fired);
    EXPECT_EQ(rocket->totalFlyTime, 0.0f);
    EXPECT_TRUE(rocket->bulletMesh->enabled());
    EXPECT_FALSE(rocket->gameObject()->IsDestroyPending());

    rocket->flySpeed = 10;
    rocket->Fire();
    const float z = rocket->transform()->position().z;
    // Three frames at 10 / 60 come to 0.5, so 0.4 leaves room for rounding.
    Frames(3);
    EXPECT_GT(rocket->transform()->position().z, z + 0.4f) << "fired again, it flies";
}

TEST_F(RocketTest, AWallWithinTheNextStepBlastsBeforeTheMove) {
    Box("Wall", {0, 1, 0.3f + 0.05f}, {4, 4, 0.1f});  // face at 0.3, the step is 30 / 60 = 0.5
    Frames(1);
    FlyingExplosiveBullet* rocket = Rocket({0, 1, 0}, 30);
    rocket->Fire();
    Frames(1);
    EXPECT_TRUE(rocket->exploded);
    // A position still at 0 shows that the look ahead came first; moving first would have carried
    // the rocket to 0.5, past the face.
    EXPECT_NEAR(rocket->transform()->position().z, 0.0f, 1e-5f);
}

}  // namespace
