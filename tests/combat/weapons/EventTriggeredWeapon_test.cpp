/*
 * Drives a turret built from an inline template through its start and stop events and reads its
 * shots off a target straight ahead of the muzzle. HitFrames steps the world and turns recorded
 * damage into frame numbers, which is how the rate, the silence outside the events and the
 * disabled state are checked.
 */
#include "combat/weapons/EventTriggeredWeapon.h"

#include <gtest/gtest.h>

#include "engine/data/Template.h"
#include "tests/combat/weapons/WeaponFixture.h"

namespace {

using Keltra::Events::EventSystem;
using Keltra::Weapons::EventTriggeredWeapon;
using WeaponTest::RecordingUnit;

class TurretTest : public WeaponTest::WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        target = Unit("Target", {0, 1, 15});
        // 180 rounds a minute is one shot per 0.333 s, or 20 frames at 60 a second. The path
        // "Turret/Muzzle" starts at the object's own name and leads to the child declared below.
        Engine::Json j = {{"name", "Turret"},
                          {"position", {0, 1, 0}},
                          {"components",
                           {{{"type", "EventTriggeredWeapon"},
                             {"startFiringEvent", "TurretStart"},
                             {"stopFiringEvent", "TurretStop"},
                             {"bulletSpawnTransform", "Turret/Muzzle"},
                             {"bulletPrefab", "Weapons/TurretBullet"},
                             {"fireRate", 180}}}},
                          {"children", {{{"name", "Muzzle"}, {"position", {0, 0, 0.5}}}}}};
        turret = Engine::Instantiate(*Engine::Template::FromJson(j))->GetComponent<EventTriggeredWeapon>();
        Frames(30);  // longer than one interval: the first shot is due as soon as it fires
    }
    // The frames within `frames` at which the target was hit.
    std::vector<int> HitFrames(int frames) {
        std::vector<int> at;
        for (int i = 0; i < frames; ++i) {
            // Comparing sizes around a single frame gives one entry per frame however many hits it
            // held. Indices count from this call.
            const std::size_t before = target->damage.size();
            Frames(1);
            if (target->damage.size() > before) at.push_back(i);
        }
        return at;
    }

    RecordingUnit* target = nullptr;
    EventTriggeredWeapon* turret = nullptr;
};

TEST_F(TurretTest, ItFiresAtItsRateBetweenItsEventsWithTheTemplatesDamage) {
    EXPECT_TRUE(HitFrames(30).empty()) << "nothing before the start event";
    EventSystem::CallEvent("TurretStart");
    const std::vector<int> at = HitFrames(120);
    ASSERT_EQ(at.size(), 6u) << "six shots in 2 s";
    for (std::size_t i = 1; i < at.size(); ++i) {
        // A shot falls on a whole frame, so a gap may run one frame over the interval but not
        // under it.
        EXPECT_GE(at[i] - at[i - 1], 20) << "0.333 s apart";
        EXPECT_LE(at[i] - at[i - 1], 21);
    }
    for (const RecordingUnit::Damage& d : target->damage) {
        EXPECT_EQ(d.amount, 10);
        EXPECT_EQ(d.instigator, "Other");
        EXPECT_EQ(d.source, "Bullet");
    }
    EXPECT_EQ(turret->pool()->CountAll(), 1) << "one bullet goes round";

    EventSystem::CallEvent("TurretStop");
    EXPECT_TRUE(HitFrames(60).empty()) << "nothing after the stop event";
}

TEST_F(TurretTest, ADisabledTurretHearsNothingAndFiresNothing) {
    turret->SetEnabled(false);
    EventSystem::CallEvent("TurretStart");
    EXPECT_TRUE(HitFrames(60).empty());
    EXPECT_FALSE(turret->isFiring());
    // The start event sent while disabled is not kept, so a new one is needed after enabling.
    turret->SetEnabled(true);
    EventSystem::CallEvent("TurretStart");
    EXPECT_FALSE(HitFrames(60).empty());
    turret->SetEnabled(false);
    EXPECT_TRUE(HitFrames(60).empty()) << "firing, but switched off";
}

TEST_F(TurretTest, AReadyBulletWaitsAtTheMuzzle) {
    // The flag makes the next frame prepare a bullet without firing it. The setup has already
    // waited out the interval, so the first frame after the event must hit.
    turret->haveBulletSpawnedReady = true;
    Frames(1);
    EXPECT_TRUE(turret->bulletReady());
    EXPECT_TRUE(target->damage.empty());
    EventSystem::CallEvent("TurretStart");
    Frames(1);
    EXPECT_EQ(target->damage.size(), 1u);
}

}  // namespace
