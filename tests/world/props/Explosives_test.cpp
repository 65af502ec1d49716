/*
 * Exercises the two explosives: a pooled grenade that goes off on contact or at its fuse, and a
 * propane tank that blows up a short delay after its health is spent. Recording units placed
 * around them log each hit with its amount, instigator and source, so a blast is judged by what it
 * did to others. Throw() and Tank() set up the explosive, then frames are run to just before and
 * just after an expected moment. The grenade tests also follow the object back into its pool and
 * out again.
 */
#include <gtest/gtest.h>

#include "engine/data/Template.h"
#include "engine/render/ParticleSystem.h"
#include "framework/pool/PoolManager.h"
#include "tests/world/props/PropsFixture.h"
#include "world/props/Grenade.h"
#include "world/props/PropaneTankExplosive.h"

using Engine::Vector3;
using Keltra::Props::Grenade;
using Keltra::Props::PropaneTankExplosive;
using PropsTest::RecordingUnit;

namespace {

// The game's grenade pool ("grenade", the authored template) and tank template over the test ground.
class ExplosivesTest : public PropsTest::PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        PoolManager::ResetForTesting();
        auto* pools = Engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
        pools->defaultPooledObjects.push_back({"grenade", 1, {"Grenade"}});
        Frames(1);
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        PoolManager::ResetForTesting();
    }
    // Taken from the pool and thrown from `at` with `velocity`, the way the combat logic does it.
    Grenade* Throw(Vector3 at, Vector3 velocity = {}) {
        Engine::GameObject* go = PoolManager::GetPooledObject("grenade");
        EXPECT_NE(go, nullptr);
        go->transform()->SetPosition(at);
        // A grenade that has been back in the pool is kinematic until it is switched on, so
        // activation comes before the velocity is set.
        go->SetActive(true);
        auto* grenade = go->GetComponent<Grenade>();
        grenade->rigidbody->SetVelocity(velocity);
        return grenade;
    }
    // Frames until the grenade goes off (or `limit` seconds pass); the seconds it took.
    double UntilExploded(Grenade* grenade, double limit) {
        double t = 0;
        // The limit keeps a grenade that never explodes from hanging the test; the time returned
        // is then at least the limit, which fails the callers' upper bounds.
        while (!grenade->exploded() && t < limit) {
            Frames(1);
            t += runtime->options().frameDelta;
        }
        return t;
    }
    static PropaneTankExplosive* Tank(Vector3 at) {
        Engine::GameObject* go =
            Engine::Instantiate(*Engine::Templates::Get("PropaneTank"), at, Engine::Quaternion::identity());
        return go->GetComponent<PropaneTankExplosive>();
    }
};

}  // namespace

TEST_F(ExplosivesTest, AGrenadeBlastFallsOffFromFullAtFourToNothingAtEight) {
    struct Case {
        float distance;
        int32_t damage;
    };
    // Damage falls in a straight line between the two radii: at 6, halfway from 4 to 8, half of 50
    // is left.
    const Case cases[] = {{4.0f, 50}, {6.0f, 25}, {8.0f, 0}};
    std::vector<RecordingUnit*> units;
    // The units share the grenade's height, so the distance is the x offset alone.
    for (const Case& c : cases) units.push_back(Unit("Unit", {c.distance, 10, 0}));
    Grenade* grenade = Throw({0, 10, 0});
    grenade->Explode();
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(cases[i].distance);
        EXPECT_EQ(units[i]->TotalDamage(), cases[i].damage);
        // The unit at 8 may have a hit of zero or no hit at all, but no unit may be hit twice by
        // one blast.
        ASSERT_LE(units[i]->damage.size(), 1u);
        if (!units[i]->damage.empty()) {
            EXPECT_EQ(units[i]->damage[0].source, "Explosive");
            EXPECT_EQ(units[i]->damage[0].instigator, "Player");
        }
    }
    EXPECT_TRUE(grenade->explosion->activeSelf());
    EXPECT_FALSE(grenade->grenadeRenderer->enabled());
}

TEST_F(ExplosivesTest, AGrenadeAgainstAWallGoesOffOnContactOnceAndNeverFromItsOldFuse) {
    // The wall's near face is at x = 1. At speed 6 the grenade has covered 0.6 when it arms after
    // 0.1 s and would reach the face by about 0.17 s, so the contact falls inside the window
    // checked below.
    Box("Wall", {1.5f, 5, 0}, {1, 10, 10});
    // About 7.6 from the point of impact, inside the blast radius of 8, so this unit counts the
    // blasts.
    RecordingUnit* witness = Unit("Witness", {-2, 12, 0});
    Grenade* grenade = Throw({0, 5, 0}, {6, 0, 0});
    const double at = UntilExploded(grenade, 5.0);
    EXPECT_GE(at, 0.1);  // unarmed for its first 0.1 s
    EXPECT_LT(at, 0.3);
    ASSERT_EQ(witness->damage.size(), 1u);
    RunSeconds(4.5);  // well past the fuse
    // A second hit would mean that the fuse started by the throw still fired after the contact.
    EXPECT_EQ(witness->damage.size(), 1u);
    EXPECT_FALSE(grenade->gameObject()->activeSelf());
}

TEST_F(ExplosivesTest, AGrenadeOnNothingGoesOffAtTheFuseAndReturnsToItsPoolReset) {
    // Under normal gravity a fall of 4.1 s covers some 80 units, so from a height of 300 nothing
    // is touched before the fuse ends.
    Grenade* grenade = Throw({0, 300, 0});
    const double at = UntilExploded(grenade, 6.0);
    EXPECT_GE(at, 4.1 - 1e-6);
    EXPECT_LT(at, 4.1 + 0.02);

    RunSeconds(1.4);
    EXPECT_TRUE(grenade->gameObject()->activeSelf());  // the effect is still showing
    RunSeconds(0.15);
    EXPECT_FALSE(grenade->gameObject()->activeSelf());
    EXPECT_FALSE(grenade->exploded());
    EXPECT_TRUE(grenade->rigidbody->isKinematic());
    EXPECT_FALSE(grenade->explosion->activeSelf());
    // Getting the very same object shows that it went back to the pool instead of being replaced.
    EXPECT_EQ(PoolManager::GetPooledObject("grenade"), grenade->gameObject());

    // Thrown again it is armed afresh: shown, simulated and with its own full fuse.
    grenade->gameObject()->SetActive(true);
    EXPECT_TRUE(grenade->grenadeRenderer->enabled());
    EXPECT_FALSE(grenade->rigidbody->isKinematic());
    // The fuse counts from this activation: 4.0 s is still short of 4.1, and 4.15 s is past it.
    RunSeconds(4.0);
    EXPECT_FALSE(grenade->exploded());
    RunSeconds(0.15);
    EXPECT_TRUE(grenade->exploded());
}

TEST_F(ExplosivesTest, ATankTakesDamageUntilItBlowsUpCreditedToWhoeverDestroyedIt) {
    PropaneTankExplosive* tank = Tank({0, 0, 0});
    RecordingUnit* bystander = Unit("Bystander", {30, 0.25f, 0});
    int killed = 0;
    // Counts notifications, not deaths: the tank reports again for hits that find it already at 0.
    tank->OnKilled().Connect([&killed](Keltra::Units::IUnit*) { ++killed; });
    Frames(2);

    tank->ReceiveDamage(150, "Player", "Bullet");
    EXPECT_EQ(tank->GetHealth(), 50);
    EXPECT_EQ(killed, 0);
    // 60 against the remaining 50 stops at 0 and doesn't go negative. This hit spends the last
    // health, so its instigator is the one the blast is credited to.
    tank->ReceiveDamage(60, "Enemy", "Bullet");
    EXPECT_EQ(tank->GetHealth(), 0);
    EXPECT_EQ(killed, 1);
    RunSeconds(0.1);
    tank->ReceiveDamage(10, "Player", "Bullet");  // during the delay: notified again, no second blast
    EXPECT_EQ(killed, 2);
    // 0.25 s after the fatal hit nothing has happened yet; 0.1 s later the 0.3 s delay is over and
    // the blast has landed.
    RunSeconds(0.15);
    EXPECT_TRUE(bystander->damage.empty());
    RunSeconds(0.1);
    ASSERT_EQ(bystander->damage.size(), 1u);
    EXPECT_EQ(bystander->damage[0].amount, 500);
    // Still "Enemy", although "Player" hit the tank during the delay.
    EXPECT_EQ(bystander->damage[0].instigator, "Enemy");
    EXPECT_EQ(bystander->damage[0].source, "Explosive");
    EXPECT_GE(killed, 3);  // its own blast finds it at 0 health too

    // The body goes 0.1 s after the blast, the object once the effect has played.
    Engine::Handle<Engine::GameObject> object(tank->gameObject());
    EXPECT_TRUE(tank->meshObject->activeSelf());
    RunSeconds(0.15);
    EXPECT_FALSE(tank->meshObject->activeSelf());
    const auto* particles = tank->explosionParticles.Get();
    // The duration is in the effect's own time, so it is divided by the playback speed: 2 s at
    // speed 2 would last 1 s.
    RunSeconds(particles->main.duration / particles->main.simulationSpeed + 0.1);
    EXPECT_FALSE(object);
    EXPECT_EQ(bystander->damage.size(), 1u);
}

TEST_F(ExplosivesTest, KillingATankSpendsItsHealthWithTheKillersName) {
    PropaneTankExplosive* tank = Tank({0, 0, 0});
    RecordingUnit* bystander = Unit("Bystander", {10, 0.25f, 0});
    Frames(2);
    tank->Kill("Driver", "Collision");
    EXPECT_EQ(tank->GetHealth(), 0);
    // Just past the 0.3 s delay, which Kill goes through like ordinary damage.
    RunSeconds(0.35);
    ASSERT_EQ(bystander->damage.size(), 1u);
    EXPECT_EQ(bystander->damage[0].instigator, "Driver");
}

TEST_F(ExplosivesTest, ATankClusterGoesOffOneAfterAnother) {
    // Each tank's blast (50 units) reaches only its neighbour.
    Engine::Handle<PropaneTankExplosive> tanks[] = {Tank({-40, 0, 0}), Tank({0, 0, 0}), Tank({40, 0, 0})};
    Frames(2);
    // The tanks stand 40 apart, so the third is 80 from the first and can be set off only by the
    // second.
    tanks[0]->ReceiveDamage(500, "Player", "Bullet");
    double blasts[3] = {-1, -1, -1};
    double t = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        t += runtime->options().frameDelta;
        for (int i = 0; i < 3; ++i) {
            // Skips a tank whose blast time is already noted or whose object is gone; the handle
            // turns false then, which keeps the next line from reaching a destroyed tank.
            if (blasts[i] >= 0 || !tanks[i]) continue;
            if (tanks[i]->explosionParticles->isPlaying()) blasts[i] = t;
        }
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each link adds its own delay, giving 0.3, 0.6 and 0.9 s. The tolerance allows for times
        // being read once per frame.
        EXPECT_NEAR(blasts[i], 0.3 * (i + 1), 0.02);
    }
}
