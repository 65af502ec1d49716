/*
 * Exercises combat as a set of states: aiming, firing, reloading, throwing and jumping. Tests send
 * game events, step frames so that animation hooks and queued main-thread actions can run, then
 * compare the component's fields with an EventLog. A log holds only what happens after it is
 * created, so the place of its declaration decides what is counted. The jump and reload flags are
 * read through the CombatLogic class, not an instance, so they can outlive the character; the
 * tests that cut an action short check that they come back clear.
 */
#include "combat/combatlogic/CombatLogic.h"

#include <gtest/gtest.h>

#include "engine/anim/RigBuilder.h"
#include "engine/anim/TwoBoneIKConstraint.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "framework/events/OtherGameEvents.h"
#include "gameflow/player/PlayerCombatLink.h"
#include "tests/combat/combatlogic/CombatFixture.h"
#include "world/props/Grenade.h"

namespace {

using CombatTest::EventLog;
using CombatTest::TestUnit;
using Keltra::Combat::CombatLogic;
using Keltra::Equipment::EquipmentManager;

class CombatLogicTest : public CombatTest::CombatTest {};

TEST_F(CombatLogicTest, TheCharacterTemplateCarriesTheArmRigAndTheHooks) {
    ASSERT_NE(combat, nullptr);
    ASSERT_TRUE(combat->animator);
    ASSERT_TRUE(combat->rigBuilder);
    ASSERT_TRUE(combat->leftHandIK);
    Engine::Transform* body = character->transform()->Find("Body");
    ASSERT_NE(body, nullptr);
    Engine::Transform* hand = body->Find("LeftShoulder/LeftElbow/LeftHand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(combat->leftHandIK->tip.Get(), hand);
    // Equality, not a bit test: a further layer in the mask would fail here as surely as a lacking
    // one.
    EXPECT_EQ(combat->aimingLayer.mask, (1 << Keltra::Helpers::GameLayers::Pedestrian) |
                                            (1 << Keltra::Helpers::GameLayers::Vehicle) |
                                            (1 << Keltra::Helpers::GameLayers::Character));
    EXPECT_EQ(Current()->name, "Fists");
    EXPECT_FALSE(PlayerCombatLink::IsReloading());
}

TEST_F(CombatLogicTest, AimingPutsTheLeftHandOnTheWeaponsTarget) {
    Select("Pistol");
    const auto pistol = Current();
    ASSERT_TRUE(pistol->leftHandIKTarget);
    EXPECT_EQ(combat->leftHandIK->target.Get(), pistol->leftHandIKTarget.Get());
    Engine::Transform* hand = combat->leftHandIK->tip.Get();
    // The distance from the IK tip to the weapon's grip point, read anew at each call, so it
    // follows both the arm and the gun.
    const auto gap = [&] {
        return Engine::Vector3::Distance(hand->position(), pistol->leftHandIKTarget->position());
    };
    Frames(2);
    const float lowered = gap();
    Raise(GameEvent::AimWeapon);
    Frames(2);
    const float aimed = gap();
    // The margin of 0.05 keeps small animation movement from passing as a reach.
    EXPECT_LT(aimed, lowered - 0.05f) << "the arm reaches for the gun";
    Raise(GameEvent::SprintPressed);
    Frames(2);
    // Measured against the earlier lowered pose, so the constraint has to let go of the arm
    // completely, not just loosen.
    EXPECT_NEAR(gap(), lowered, 1e-3f) << "and hangs again when the gun goes down";
    Select("Rifle");
    EXPECT_EQ(combat->leftHandIK->target.Get(), Current()->leftHandIKTarget.Get())
        << "a new weapon, a new grip";
}

TEST_F(CombatLogicTest, TheFirstPressRaisesTheGunTheSecondFiresAndReleaseStops) {
    EventLog log;
    Select("Pistol");
    ASSERT_TRUE(Current()->spawnedWeapon);
    EXPECT_FALSE(Current()->spawnedWeapon->activeSelf()) << "the gun shows only while aiming";
    Raise(GameEvent::ShootPressed);
    // Thirty frames with the button still held: if the raising press also started a shooting loop,
    // a shot would show up in the log by now.
    Frames(30);
    EXPECT_TRUE(combat->isAiming);
    EXPECT_EQ(log.aimStates, std::vector<bool>{true});
    EXPECT_TRUE(Anim()->GetBool("OneHandWeapon"));
    EXPECT_FALSE(Anim()->GetBool("FistsWeapon"));
    EXPECT_TRUE(Current()->spawnedWeapon->activeSelf());
    EXPECT_EQ(log.fired, 0) << "raising the gun fires nothing";
    EXPECT_EQ(combat->leftHandIK->weight, 1.0f);

    Raise(GameEvent::ShootReleased);
    // The gun is already up, so this press starts a shooting loop. The release before it ends the
    // press that only raised the gun.
    Raise(GameEvent::ShootPressed);
    Frames(3);
    EXPECT_EQ(log.fired, 1) << "the shot comes from the shoot animation's frame";
    // A second press without a release between them adds a loop beside the running one, so the
    // release below has two to stop.
    Raise(GameEvent::ShootPressed);
    EXPECT_EQ(combat->runningShootingLoops(), 2);
    Raise(GameEvent::ShootReleased);
    EXPECT_EQ(combat->runningShootingLoops(), 0) << "every loop stops";
    // Taken after the release. A shot leaves on an animation frame later than its trigger, so one
    // may still be on its way when the loops stop.
    const int fired = log.fired;
    Frames(60);
    EXPECT_LE(log.fired, fired + 1) << "at most the shot already triggered";
    EXPECT_TRUE(combat->isAiming);
}

TEST_F(CombatLogicTest, FireRateMultiplierMatchesTheShotAnimations) {
    struct Case {
        const char* weapon;
        float multiplier;
    };
    // Rounds a minute over the rate the shot animation was made for: 60 one-handed, 120 for every other type.
    for (const Case& c : {Case{"Pistol", 5.0f}, Case{"Rifle", 5.0f}, Case{"Fists", 0.5f}}) {
        Select(c.weapon);
        EXPECT_FLOAT_EQ(Anim()->GetFloat("FireRateMultiplier"), c.multiplier) << c.weapon;
    }
}

TEST_F(CombatLogicTest, HeldTriggerFiresAtTheWeaponsRate) {
    struct Case {
        const char* weapon;
        double seconds;
        int atLeast;
        int atMost;
    };
    // 300 rounds a minute is 5 a second, 600 is 10; the animation's frame delay must not halve that.
    for (const Case& c : {Case{"Pistol", 2.0, 8, 11}, Case{"Rifle", 1.0, 8, 11}}) {
        Select(c.weapon);
        // Filling up first keeps an automatic reload out of the measured time; for the pistol, ten
        // expected shots fit in its twelve rounds.
        Current()->AddAmmo(100);
        Current()->Reload();
        EventLog log;
        // One press would only raise the gun; the second starts the fire that is counted.
        PressTwice();
        RunSeconds(c.seconds);
        Raise(GameEvent::ShootReleased);
        EXPECT_GE(log.fired, c.atLeast) << c.weapon;
        EXPECT_LE(log.fired, c.atMost) << c.weapon;
        // The next weapon must start from a lowered gun, or its first press would already fire and
        // the count would shift.
        Raise(GameEvent::SprintPressed);
        Frames(30);
    }
}

TEST_F(CombatLogicTest, AnEmptyMagazineStartsOneReloadAndFiringGoesOn) {
    Select("Pistol");
    const auto pistol = Current();
    const int magazine = pistol->magazineCapacity;
    EventLog log;
    PressTwice();
    RunSeconds(3.0);
    EXPECT_EQ(log.reloaded, 0) << "12 rounds do not run dry so soon";
    // Drain the magazine through the loop, then watch it reload once and fire again.
    RunSeconds(3.0);
    Raise(GameEvent::ShootReleased);
    EXPECT_EQ(log.reloaded, 1);
    // More shots than one magazine holds can only come from the rounds the reload brought in, and
    // no new press was sent, so the held loop itself went on firing.
    EXPECT_GT(log.fired, magazine);
    EXPECT_FALSE(CombatLogic::IsReloading());
    EXPECT_TRUE(combat->isAiming);
    // The hand's weight comes back through a queued action, not in the call that ends the reload,
    // so a few frames must pass before it is read.
    Frames(3);
    EXPECT_EQ(combat->leftHandIK->weight, 1.0f) << "the hand is back on the gun after the queued turn";
}

TEST_F(CombatLogicTest, SprintDuringAReloadKeepsTheAimAndAJumpLowersItUntilItEnds) {
    Select("Pistol");
    // Two rounds of twelve leave the reload something to do, and make its completion visible as a
    // count of 12 below.
    Current()->ammoInMagazine = 2;
    Raise(GameEvent::AimWeapon);
    Raise(GameEvent::ReloadPressed);
    ASSERT_TRUE(CombatLogic::IsReloading());
    // The reload animation needs the left hand, so the constraint lets go of the weapon at once.
    EXPECT_EQ(combat->leftHandIK->weight, 0.0f);
    Raise(GameEvent::SprintPressed);
    EXPECT_TRUE(combat->isAiming);
    EXPECT_FALSE(character->isSprinting) << "no sprint during a reload";
    Raise(GameEvent::SprintReleased);
    // Sprint was refused while the reload ran, so it could neither lower the gun nor cut the
    // reload off, which now has time to finish.
    RunSeconds(2.0);
    ASSERT_FALSE(CombatLogic::IsReloading());
    EXPECT_EQ(Current()->ammoInMagazine, 12);

    Frames(10);
    // The jump needs ground contact; without this check a failure further down could be a
    // character still settling.
    ASSERT_TRUE(character->IsOnGround());
    Raise(GameEvent::JumpPressed);
    // The jump's start is put on the main-thread queue, so the gun goes down some frames after the
    // event.
    Frames(4);
    EXPECT_FALSE(combat->isAiming) << "the jump lowers the gun";
    EXPECT_TRUE(CombatLogic::isJumping);
    Raise(GameEvent::AimWeapon);
    EXPECT_FALSE(combat->isAiming) << "no aiming in the air";
    // Long enough to land. Aiming is refused while isJumping is set, so the flag must clear before
    // the next AimWeapon can work.
    RunSeconds(1.2);
    EXPECT_FALSE(CombatLogic::isJumping);
    Raise(GameEvent::AimWeapon);
    EXPECT_TRUE(combat->isAiming);
}

TEST_F(CombatLogicTest, FistsWhileAimingDropTheTargetAndLower) {
    TestUnit* walker = Walker("Walker", 6);
    Select("Pistol");
    EventLog log;
    Raise(GameEvent::AimWeapon);
    // With no enemy about, auto-aim settles for the walker 6 units ahead, which gives the change
    // to fists a target to drop.
    ASSERT_EQ(combat->currentTargetUnit.Get(), walker);
    Select("Fists");
    EXPECT_FALSE(combat->isAiming);
    EXPECT_FALSE(combat->currentTargetUnit);
    EXPECT_EQ(log.aimStates, (std::vector<bool>{true, false}));
    // The first entry is the walker being acquired, the second the null that announces its loss.
    ASSERT_EQ(log.targets.size(), 2u);
    EXPECT_EQ(log.targets.back(), nullptr);
    EXPECT_TRUE(Anim()->GetBool("FistsWeapon"));
    EXPECT_FALSE(Anim()->GetBool("OneHandWeapon"));
    Raise(GameEvent::ShootPressed);
    EXPECT_FALSE(combat->isAiming) << "fists raise nothing";
}

// Units in the box in front of the character (it faces +z from the origin), the one auto-aim takes.
TEST_F(CombatLogicTest, AutoAimPrefersEnemiesThenTheNearestUnitInRange) {
    struct Placed {
        const char* name;
        bool enemy;
        float z;
        int32_t health;
    };
    struct Case {
        const char* what;
        std::vector<Placed> units;
        const char* expected;  // nullptr: none
    };
    // The walkers at 14 and 16 lie on either side of the reach for units that are not enemies,
    // while an enemy at 20 is still taken. In the first case the enemy at 12 wins over the walker
    // at 5: kind comes before distance, and distance decides only between equals. The dead enemy
    // at 8 is passed over although it is the nearest.
    const std::vector<Case> cases = {
        {"two enemies and a nearer walker",
         {{"Walker5", false, 5, 100}, {"Enemy12", true, 12, 100}, {"Enemy20", true, 20, 100}},
         "Enemy12"},
        {"a walker at 14", {{"Walker14", false, 14, 100}}, "Walker14"},
        {"a walker at 16", {{"Walker16", false, 16, 100}}, nullptr},
        {"a dead enemy before a live one", {{"Dead8", true, 8, 0}, {"Enemy20", true, 20, 100}}, "Enemy20"},
        {"an enemy far ahead beyond the box", {{"Enemy31", true, 31, 100}}, nullptr},
    };
    Select("Pistol");
    for (const Case& c : cases) {
        std::vector<Engine::GameObject*> made;
        for (const Placed& p : c.units) {
            TestUnit* u = p.enemy ? Enemy(p.name, p.z, p.health) : Walker(p.name, p.z);
            // The Walker helper is given no health, so it is set here for both kinds.
            u->health = p.health;
            made.push_back(u->gameObject());
        }
        Frames(1);
        Raise(GameEvent::AimWeapon);
        Frames(40);
        // The target is held as a unit interface, and its name is only reachable through the
        // component. A null target stays null through the cast, which the cases expecting none
        // rely on.
        auto* target = dynamic_cast<Engine::Component*>(combat->currentTargetUnit.Get());
        if (c.expected) {
            ASSERT_NE(target, nullptr) << c.what;
            EXPECT_EQ(target->gameObject()->name, c.expected) << c.what;
        } else {
            EXPECT_EQ(target, nullptr) << c.what;
        }
        // Lowering the gun does not by itself promise an empty target, so TargetLost is called as
        // well. It comes before the units are destroyed, so the next case starts with none held.
        Raise(GameEvent::SprintPressed);
        Raise(GameEvent::SprintReleased);
        combat->TargetLost();
        for (Engine::GameObject* go : made) Engine::Object::Destroy(go);
        Frames(2);
    }
}

TEST_F(CombatLogicTest, ATargetFartherThanTheAimRangeIsDropped) {
    TestUnit* enemy = Enemy("Enemy", 10);
    Select("Pistol");
    Raise(GameEvent::AimWeapon);
    ASSERT_EQ(combat->currentTargetUnit.Get(), enemy);
    // Created after the enemy was acquired, so the single entry expected below can only be the
    // loss.
    EventLog log;
    enemy->transform()->SetPosition({0, 0.9f, 120});
    // The range is checked as frames run, not when the enemy moves, so the drop needs time to
    // happen.
    Frames(20);
    EXPECT_FALSE(combat->currentTargetUnit);
    ASSERT_EQ(log.targets.size(), 1u);
    EXPECT_EQ(log.targets[0], nullptr);
    EXPECT_TRUE(combat->isAiming) << "losing the target keeps the gun up";
}

TEST_F(CombatLogicTest, ATapFixesALiveTargetAndATapOnNothingLowers) {
    TestUnit* near = Enemy("Near", 8);
    // About 60 units away, this one is beyond auto-aim's box but within the 100 a tap reaches.
    // Near, 8 ahead, is the one auto-aim would choose, so keeping Tapped shows that the fixed flag
    // wins.
    TestUnit* tapped = Unit("Tapped", {3, 0.9f, 60}, "Human.Enemy", 16);
    Select("Pistol");
    EventLog log;
    // No AimWeapon was sent: the tap alone has to raise the gun and fix the target.
    Keltra::Events::EventSystem::CallEvent(GameEvent::ClickOnScreen,
                                           ClickedOnScreenEventArgs({}, tapped->gameObject()));
    EXPECT_TRUE(combat->isAiming);
    EXPECT_TRUE(combat->isTargetFixed);
    EXPECT_EQ(combat->currentTargetUnit.Get(), tapped);
    RunSeconds(1.0);
    EXPECT_EQ(combat->currentTargetUnit.Get(), tapped) << "auto-aim keeps a tapped target";
    EXPECT_NE(combat->currentTargetUnit.Get(), near);

    // A tap with no object under it undoes all three: the aim, the fixed flag and the target.
    Keltra::Events::EventSystem::CallEvent(GameEvent::ClickOnScreen, ClickedOnScreenEventArgs({}, nullptr));
    EXPECT_FALSE(combat->isAiming);
    EXPECT_FALSE(combat->isTargetFixed);
    EXPECT_EQ(log.aimStates, (std::vector<bool>{true, false}));
    ASSERT_FALSE(log.targets.empty());
    EXPECT_EQ(log.targets.back(), nullptr);
}

TEST_F(CombatLogicTest, TheShootButtonsOwnClickIsNoTapOnTheView) {
    Select("Pistol");
    Raise(GameEvent::ShootPressed);
    ASSERT_TRUE(combat->isAiming);
    // The mouse's press and lift reach the tap picker before the shoot action hears the release.
    Keltra::Events::EventSystem::CallEvent(GameEvent::ClickOnScreen, ClickedOnScreenEventArgs({}, nullptr));
    EXPECT_TRUE(combat->isAiming);
    Raise(GameEvent::ShootReleased);
    Keltra::Events::EventSystem::CallEvent(GameEvent::ClickOnScreen, ClickedOnScreenEventArgs({}, nullptr));
    EXPECT_FALSE(combat->isAiming) << "a tap with the button up lowers";
}

TEST_F(CombatLogicTest, TapsThatPickNothingUsable) {
    struct Case {
        const char* what;
        bool dead;
        float z;
        bool destroyPending;
        bool aimingAfter;
    };
    // A dead or too distant unit lowers like any other tap; one already on its way out changes nothing.
    const std::vector<Case> cases = {
        {"a dead enemy", true, 10, false, false},
        {"an enemy beyond 100", false, 130, false, false},
        {"an enemy being destroyed", false, 10, true, true},
    };
    Select("Pistol");
    for (const Case& c : cases) {
        // A tap that lowers can only be told from one that does nothing if the gun is up
        // beforehand.
        Raise(GameEvent::AimWeapon);
        ASSERT_TRUE(combat->isAiming) << c.what;
        // At x = 40 the unit stands well to the side. With z = 10 it is about 41 away, inside tap
        // range, so only death or pending destruction can rule it out; with z = 130 it is about
        // 136 away and distance does.
        TestUnit* unit = Unit("Tapped", {40, 0.9f, c.z}, "Human.Enemy", 16, c.dead ? 0 : 100);
        // Destruction waits for a later frame, so the object can still be named in the tap sent
        // next.
        if (c.destroyPending) Engine::Object::Destroy(unit->gameObject());
        Keltra::Events::EventSystem::CallEvent(GameEvent::ClickOnScreen,
                                               ClickedOnScreenEventArgs({}, unit->gameObject()));
        EXPECT_EQ(combat->isAiming, c.aimingAfter) << c.what;
        EXPECT_FALSE(combat->isTargetFixed) << c.what;
        // The pending unit was already handed to Destroy above.
        if (!c.destroyPending) Engine::Object::Destroy(unit->gameObject());
        Raise(OtherGameEvents::MissionStarted);
        Frames(2);
    }
}

TEST_F(CombatLogicTest, WithoutAWeaponInputChangesNothing) {
    character->Unpossessed();
    // The event is sent once without a weapon argument and once with a null one; the listener has
    // to cope with both.
    Raise(GameEvent::WeaponChanged);
    Keltra::Events::EventSystem::CallEvent(GameEvent::WeaponChanged,
                                           Keltra::Events::EventArgs<Keltra::Weapons::Weapon*>(nullptr));
    // Without this the checks below would pass or fail for the wrong reason, with a weapon still
    // in hand.
    ASSERT_EQ(combat->currentWeapon, nullptr);
    EventLog log;
    for (const char* e : {GameEvent::ShootPressed, GameEvent::AimWeapon, GameEvent::ReloadPressed}) Raise(e);
    Keltra::Events::EventSystem::CallEvent(GameEvent::ClickOnScreen, ClickedOnScreenEventArgs({}, nullptr));
    Frames(5);
    EXPECT_FALSE(combat->isAiming);
    EXPECT_TRUE(log.aimStates.empty());
    EXPECT_FALSE(CombatLogic::IsReloading());
}

// The grenade leaves the hand with f × camera forward + (0, 0.4 f, 0), f = min(25 × target distance, 650).
TEST_F(CombatLogicTest, GrenadeForceFollowsTheTargetDistance) {
    struct Case {
        const char* what;
        float targetZ;  // 0: no target
        float force;
    };
    // 25 × 10 = 250 stays under the cap; 25 × 40 = 1000 is cut to 650, the same force as with no
    // target at all.
    for (const Case& c :
         {Case{"a target at 10", 10, 250}, Case{"no target", 0, 650}, Case{"a target at 40", 40, 650}}) {
        // One grenade a case, so a count of 0 afterwards means exactly this one was used.
        EquipmentManager::AddItem("Grenade", 1);
        Select("Pistol");
        Engine::GameObject* made = nullptr;
        if (c.targetZ > 0) {
            TestUnit* enemy = Unit("Target", {0, 0, c.targetZ}, "Human.Enemy", 16);
            made = enemy->gameObject();
            // Set directly, without aiming, so the distance comes from the placed target and not
            // from auto-aim's choice.
            combat->TargetAcquired(enemy, false);
        }
        EventLog log;
        Raise(GameEvent::ThrowGrenade);
        EXPECT_TRUE(character->grenadeInHandObject->activeSelf()) << c.what;
        // The arm rig is off from the start of the throw until the release, leaving the arms to
        // the throw animation, and has to be back on afterwards.
        EXPECT_FALSE(combat->rigBuilder->enabled()) << c.what;
        RunSeconds(1.0);
        EXPECT_EQ(log.thrown, 1) << c.what;
        EXPECT_FALSE(character->grenadeInHandObject->activeSelf()) << c.what;
        EXPECT_TRUE(combat->rigBuilder->enabled()) << c.what;
        EXPECT_EQ(EquipmentManager::GetItemCount("Grenade"), 0) << c.what;
        const Engine::Vector3 forward = Player::currentCamera->transform()->forward();
        // The upward part is 100 for a force of 250 and 260 for 650, on top of whatever height the
        // camera's own direction adds. The camera is read after the throw, so it must not turn
        // during that second.
        const Engine::Vector3 expected = forward * c.force + Engine::Vector3(0, 0.4f * c.force, 0);
        EXPECT_NEAR(combat->lastGrenadeForce().x, expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(combat->lastGrenadeForce().y, expected.y, 1e-3f) << c.what;
        EXPECT_NEAR(combat->lastGrenadeForce().z, expected.z, 1e-3f) << c.what;
        combat->TargetLost();
        if (made) Engine::Object::Destroy(made);
        Frames(2);
    }
}

TEST_F(CombatLogicTest, AThrownGrenadeFliesForwardAndUpOnRealPhysics) {
    EquipmentManager::AddItem("Grenade", 1);
    Raise(GameEvent::ThrowGrenade);
    // Stepping one frame at a time catches the grenade on the frame it leaves the hand, before
    // physics has moved it. The limit of 60 frames keeps a throw that never happens from hanging
    // the test.
    for (int i = 0; i < 60 && !combat->lastGrenade(); ++i) Frames(1);
    Engine::GameObject* grenade = combat->lastGrenade();
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(grenade->GetComponent<Keltra::Props::Grenade>(), nullptr) << "the pool's grenade template";
    const Engine::Vector3 start = grenade->transform()->position();
    EXPECT_EQ(start, character->grenadeInHandObject->transform()->position()) << "it leaves from the hand";
    Frames(6);
    const Engine::Vector3 moved = grenade->transform()->position() - start;
    EXPECT_GT(moved.y, 0.5f) << "pushed up by 0.4 f";
    Engine::Vector3 forward = Player::currentCamera->transform()->forward();
    // Flattened, so the upward push cannot pass for forward flight.
    forward.y = 0;
    EXPECT_GT(Engine::Vector3::Dot(moved, forward.normalized()), 1.0f);
}

TEST_F(CombatLogicTest, GrenadeThrowsNeedAGrenadeAndTheCooldown) {
    EventLog log;
    Raise(GameEvent::ThrowGrenade);
    RunSeconds(1.0);
    EXPECT_EQ(log.thrown, 0) << "no grenade in the inventory";
    EXPECT_FALSE(character->grenadeInHandObject->activeSelf());

    EquipmentManager::AddItem("Grenade", 3);
    // Of three grenades the first throw takes one. The repeat 0.2 s later is refused and must not
    // use one up either, which leaves 2. The throw after a full second is accepted and leaves 1.
    Raise(GameEvent::ThrowGrenade);
    RunSeconds(0.2);
    Raise(GameEvent::ThrowGrenade);
    RunSeconds(1.0);
    EXPECT_EQ(log.thrown, 1) << "the second within 0.3 s is refused";
    EXPECT_EQ(EquipmentManager::GetItemCount("Grenade"), 2);
    Raise(GameEvent::ThrowGrenade);
    RunSeconds(1.0);
    EXPECT_EQ(log.thrown, 2);
    EXPECT_EQ(EquipmentManager::GetItemCount("Grenade"), 1);
    // The animation hook is called by hand here, with no throw under way, as a stray animation
    // event would do.
    combat->Anim_GrenadeThrown();
    EXPECT_EQ(log.thrown, 2) << "a release frame without a throw lets nothing go";
}

// A reload whose finishing frame never comes must not leave the flag set.
TEST_F(CombatLogicTest, ACutReloadLeavesTheFlagClearAndAimingPossible) {
    // Three ways to lose the finishing frame: the character is no longer possessed, the weapon is
    // swapped, or the component is switched off.
    enum class Cut { Car, WeaponChange, Disable };
    for (Cut cut : {Cut::Car, Cut::WeaponChange, Cut::Disable}) {
        Select("Pistol");
        // One round left; any other count at the end would mean that the cut reload still went
        // through.
        Current()->ammoInMagazine = 1;
        Raise(GameEvent::ReloadPressed);
        ASSERT_TRUE(CombatLogic::IsReloading());
        ASSERT_TRUE(combat->isAiming) << "a reload raises the gun";
        // Short, so a finishing frame that reloaded the wrong weapon would show.
        Keltra::Weapons::WeaponManager::GetWeapon("Rifle")->ammoInMagazine = 5;
        switch (cut) {
            case Cut::Car:
                character->Unpossessed();
                break;
            case Cut::WeaponChange:
                Select("Rifle");
                break;
            case Cut::Disable:
                combat->SetEnabled(false);
                break;
        }
        EXPECT_FALSE(CombatLogic::IsReloading()) << static_cast<int>(cut);
        EXPECT_FALSE(PlayerCombatLink::IsReloading());
        // An uncut reload is over within this time, so a late finishing frame would have shown its
        // effect.
        RunSeconds(2.0);
        EXPECT_EQ(Keltra::Weapons::WeaponManager::GetWeapon("Pistol")->ammoInMagazine, 1)
            << "a cancelled reload loads nothing";
        EXPECT_EQ(Keltra::Weapons::WeaponManager::GetWeapon("Rifle")->ammoInMagazine, 5)
            << "the old reload's frame loads no other weapon";
        // The cut has to be undone before aiming can be tried again: the component is enabled, or
        // the character possessed once more.
        if (cut == Cut::Disable) combat->SetEnabled(true);
        if (cut == Cut::Car)
            Keltra::Events::EventSystem::CallEvent(GameEvent::PossessControllable,
                                                   PossessControllableEventArgs(character, false, true));
        Frames(3);
        Select("Pistol");
        // A gun that is still up is lowered first, so that the AimWeapon below is what raises it.
        if (combat->isAiming) Raise(GameEvent::SprintPressed);
        Raise(GameEvent::SprintReleased);
        Raise(GameEvent::AimWeapon);
        EXPECT_TRUE(combat->isAiming) << static_cast<int>(cut);
        Raise(GameEvent::SprintPressed);
        Raise(GameEvent::SprintReleased);
        // A reload flag left set would show here too, because sprint does not lower the gun during
        // a reload.
        EXPECT_FALSE(combat->isAiming);
    }
}

TEST_F(CombatLogicTest, DestroyedMidJumpAndMidReloadLeavesBothFlagsClear) {
    Select("Pistol");
    Current()->ammoInMagazine = 1;
    Raise(GameEvent::ReloadPressed);
    ASSERT_TRUE(CombatLogic::IsReloading());
    // The jump is started through its animation hook and runs from the queue a little later, which
    // brings both flags up together, a state the normal controls would make hard to reach.
    combat->Anim_JumpStart();
    Frames(3);
    ASSERT_TRUE(CombatLogic::isJumping);
    // Created only now, so the last aim state it holds comes from the destruction.
    EventLog log;
    Engine::Object::Destroy(character->gameObject());
    Frames(2);
    EXPECT_FALSE(CombatLogic::isJumping);
    EXPECT_FALSE(CombatLogic::IsReloading());
    ASSERT_FALSE(log.aimStates.empty());
    EXPECT_FALSE(log.aimStates.back());
}

TEST_F(CombatLogicTest, AQueuedJumpActionAfterDestructionDoesNothing) {
    // The queue runs one action a frame: the one ahead holds the jump's action back until the character is
    // gone.
    bool aheadRan = false;
    // The lambda writes to a local by reference, so it must run before the test ends; the
    // assertion on aheadRan makes sure it has.
    Keltra::MainThreads::MainThreadQueue::Enqueue([&aheadRan] { aheadRan = true; });
    combat->Anim_JumpStart();
    Engine::Object::Destroy(character->gameObject());
    Frames(1);
    ASSERT_TRUE(aheadRan);
    ASSERT_FALSE(CombatLogic::isJumping);
    // Now the jump's action gets its turn, with the character already destroyed.
    Frames(5);
    EXPECT_FALSE(CombatLogic::isJumping) << "the queued jump found no component and set nothing";
}

}  // namespace
