/*
 * Covers how a helicopter takes damage and dies: crashes, armour and healing, the delayed blast,
 * the removal of the wreck, and what becomes of its pilot. Some tests call the damage and
 * collision methods directly for exact numbers, while others let physics or frames bring about the
 * result. Recording units placed nearby show who is blamed for a blast and when it lands. A kill
 * starts a timed sequence, so the frame counts between the checks matter.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/physics/Collision.h"
#include "tests/vehicles/air/HeliFixture.h"

using Engine::Vector3;
using Keltra::Events::EventSystem;

namespace {

class HelicopterDamageTest : public HeliTest::HeliFixture {};

TEST_F(HelicopterDamageTest, CrashesHurtByRelativeSpeedAndTheMassRatio) {
    AirVerticalVehicle* heli = Helicopter();
    Frames(2);
    Engine::GameObject* other = Engine::GameObject::Create("Other");
    other->transform()->SetPosition({30, 5, 0});
    other->AddComponent<Engine::BoxCollider>();
    auto* otherBody = other->AddComponent<Engine::Rigidbody>();
    struct Row {
        float speed, otherMass;  // 0: static scenery
        int32_t damage;
    };
    const float own = heli->rigidbody->mass();
    // Damage is speed times the other body's mass over the helicopter's own, and scenery counts as
    // a ratio of 1. A speed of 10 against double the mass gives 20; 8.5 against half gives 4.25,
    // which becomes 4. At 7.9 the hit is too slow to hurt.
    for (const Row row :
         {Row{7.9f, 1, 0}, Row{10, 1, 10}, Row{10, 2, 20}, Row{10, 0, 10}, Row{8.5f, 0.5f, 4}}) {
        SCOPED_TRACE(row.speed * 10 + row.otherMass);
        // Restored for each row, so the rows can be read independently and none of them kills the
        // helicopter.
        heli->currentHealth = 100;
        Engine::Collision hit;
        hit.collider = other->GetComponent<Engine::BoxCollider>();
        hit.relativeVelocity = Vector3{0, -row.speed, 0};
        if (row.otherMass > 0) {
            // Scaled from the helicopter's mass so the table can hold plain ratios. The scenery
            // row skips this and leaves the hit without a rigidbody.
            otherBody->SetMass(own * row.otherMass);
            hit.rigidbody = otherBody;
        }
        heli->OnCollisionEnter(hit);
        EXPECT_EQ(100 - heli->currentHealth, row.damage);
    }
    // A crash that destroys it is the player's doing.
    heli->currentHealth = 5;
    HeliTest::RecordingUnit* witness = Recorder({4, 1, 0});
    Engine::Collision hit;
    // No other body again, so the damage is 12. Against 5 health that is more than enough, and the
    // health stops at 0.
    hit.relativeVelocity = Vector3{12, 0, 0};
    heli->OnCollisionEnter(hit);
    EXPECT_EQ(heli->currentHealth, 0);
    // The blast follows the kill after a short delay, so the witness is read a little later.
    RunSeconds(0.1);
    ASSERT_EQ(witness->hits.size(), 1u);
    EXPECT_EQ(witness->hits[0].instigator, "Player");
}

TEST_F(HelicopterDamageTest, ARealHardLandingDamagesIt) {
    AirVerticalVehicle* heli = Helicopter({0, 12, 0});
    Frames(1);
    // Without drag the 12-unit fall reaches its full speed. It takes about 1.6 seconds, so the 2.5
    // seconds run next include the landing.
    heli->rigidbody->SetDrag(0.0f);
    RunSeconds(2.5);
    // About 15 units/s at touch-down.
    EXPECT_GE(100 - heli->currentHealth, 10);
    EXPECT_LE(100 - heli->currentHealth, 17);
}

TEST_F(HelicopterDamageTest, DamageAtZeroHealthIsIgnoredAndHandlersThatThrowAreLogged) {
    AirVerticalVehicle* heli = Helicopter();
    Frames(2);
    int updates = 0;
    heli->OnHealthUpdated().Connect([&](Keltra::Units::IUnit*) { ++updates; });
    heli->currentArmor = 10;
    // Armour is used up first: it takes 10 of the 25, and the remaining 15 bring the health from
    // 100 to 85.
    heli->ReceiveDamage(25, "Other", "Bullet");
    EXPECT_EQ(heli->currentArmor, 0);
    EXPECT_EQ(heli->currentHealth, 85);
    heli->ReceiveHeal(50, "Other", "Other");
    // 85 plus 50 would be 135; healing stops at the maximum of 100.
    EXPECT_EQ(heli->currentHealth, 100);
    heli->ReceiveArmor(30, "Other", "Other");
    EXPECT_EQ(heli->currentArmor, 30);
    EXPECT_EQ(updates, 3);
    EXPECT_TRUE(heli->IsTargetable());
    EXPECT_EQ(heli->GetUnitType(), "Helicopter");

    {
        Engine::ScopedLogCapture log;
        heli->OnHealthUpdated().Connect([](Keltra::Units::IUnit*) { throw std::runtime_error("hud gone"); });
        // The handler's exception must not reach the caller, and the damage still counts: armour
        // drops from 30 to 20.
        EXPECT_NO_THROW(heli->ReceiveDamage(10, "Other", "Bullet"));
        EXPECT_TRUE(log.Contains("hud gone"));
    }
    EXPECT_EQ(heli->currentArmor, 20);

    // Set directly, so no death sequence has begun. That is why isDying is still false below
    // although the health is 0.
    heli->currentHealth = 0;
    heli->currentArmor = 0;
    updates = 0;
    heli->ReceiveDamage(10, "Other", "Bullet");
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(heli->IsTargetable());
    EXPECT_FALSE(heli->CanInteract());
    EXPECT_FALSE(heli->isDying());
}

TEST_F(HelicopterDamageTest, ASecondKillDuringTheDeathDoesNothing) {
    AirVerticalVehicle* heli = Helicopter();
    Frames(2);
    heli->StartUp();
    Frames(10);
    HeliTest::RecordingUnit* witness = Recorder({5, 1, 0});
    // Placed beyond the reach of the blast, to show that it has an outer limit.
    HeliTest::RecordingUnit* farAway = Recorder({16, 1, 0});
    // The handle turns false once the helicopter is destroyed, so it can be tested after the raw
    // pointer is no longer usable.
    const Engine::Handle<AirVerticalVehicle> wreck(heli);
    int killed = 0;
    int destroyed = 0;
    heli->OnKilled().Connect([&](Keltra::Units::IUnit*) { ++killed; });
    heli->OnDestroyed.Connect([&](Keltra::Vehicles::IVehicle*) { ++destroyed; });
    const float start = Engine::Time::time();
    heli->Kill("Other", "Other");
    EXPECT_EQ(killed, 1);
    EXPECT_STREQ(heli->RotorState(), "shutting");
    EXPECT_TRUE(heli->explosionParticles->isPlaying());
    Frames(1);
    // The death is already under way: neither this kill nor the damage after it may raise the
    // signal again or start another blast.
    heli->Kill("Other", "Other");
    heli->ReceiveDamage(50, "Other", "Bullet");
    EXPECT_EQ(killed, 1);
    RunSeconds(0.1);
    ASSERT_EQ(witness->hits.size(), 1u);
    EXPECT_EQ(witness->hits[0].source, "Explosion");
    EXPECT_EQ(witness->hits[0].instigator, "Other");
    // The blast comes 0.06 s after the first kill, three steps of 0.02. The tolerance is about
    // half a step.
    EXPECT_NEAR(witness->hits[0].time - start, 0.06f, 0.011f);
    // Within 0.65 of the radius the blast does its full damage; the far one is outside it.
    EXPECT_EQ(witness->hits[0].amount, 100);
    EXPECT_TRUE(farAway->hits.empty());
    // With the frame and the 0.1 s already run, this comes to 2.0 seconds after the kill: the
    // wreck is still there now and gone 0.1 s later.
    RunSeconds(1.88);
    EXPECT_TRUE(wreck);
    RunSeconds(0.1);
    EXPECT_FALSE(wreck);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(witness->hits.size(), 1u);
}

TEST_F(HelicopterDamageTest, ThePilotDiesWithTheHelicopterAndRespawns) {
    AirVerticalVehicle* heli = Helicopter();
    Frames(2);
    PlayerCharacter* pilot = SpawnCharacter({-6, 0.05f, 0});
    heli->Interact();
    Frames(2);
    ASSERT_TRUE(heli->isPossessed);
    const Engine::Handle<PlayerCharacter> driver(pilot);
    // Drops the events of spawning and boarding, so the sequence below holds those of the death
    // alone.
    raised.clear();
    heli->Kill("Other", "Other");
    Frames(3);
    EXPECT_FALSE(driver);
    EXPECT_FALSE(heli->isPossessed);
    // The order matters: the death is announced first, then control is given up, and the respawn
    // is asked for last.
    EXPECT_EQ(Sequence({GameEvent::PlayerDied, GameEvent::UnPossessControllable, GameEvent::RespawnPlayer}),
              (std::vector<std::string>{"PlayerDied", "UnPossessControllable", "RespawnPlayer"}));
    PlayerCharacter* next = SpawnCharacter({0, 0.05f, 20});
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), next);
    // Runs past the removal of the wreck at two seconds, which must not take control away from the
    // new character.
    RunSeconds(2.2);
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), next);
}

TEST_F(HelicopterDamageTest, TheVehicleContractOfAHelicopter) {
    AirVerticalVehicle* heli = Helicopter();
    Frames(2);
    EXPECT_EQ(heli->GetType(), "AirVertical");
    EXPECT_EQ(heli->GetDriverType(), "Player");
    EXPECT_EQ(heli->GetObstacleType(), "");
    EXPECT_FALSE(heli->IsObstacleInTheWay());
    EXPECT_EQ(heli->GetName(), "Helicopter");
    EXPECT_FLOAT_EQ(heli->GetClearanceRadius(), 7.0f);
    EXPECT_EQ(heli->GetExitPoints().size(), 2u);
    EXPECT_EQ(heli->GetInteractableType(), "Vehicle");
    EXPECT_EQ(heli->GetInteractionText(), "Enter");
    // A helicopter does not take a navigation provider; even a null one is refused with an
    // exception.
    EXPECT_THROW(heli->SetNavigationProvider(nullptr), std::logic_error);
    heli->rigidbody->SetVelocity({1, 2, 3});
    EXPECT_EQ(heli->GetVelocity(), (Vector3{1, 2, 3}));
    EXPECT_NEAR(heli->rigidbody->centerOfMass().y, 0.9f, 1e-5f);
}

TEST_F(HelicopterDamageTest, DestroyingTheFlownHelicopterHandsControlBack) {
    AirVerticalVehicle* heli = Helicopter();
    Frames(2);
    SpawnCharacter({-6, 0.05f, 0});
    heli->Interact();
    Frames(2);
    raised.clear();
    // Destroyed outright instead of killed, so there is no blast or death sequence. Control still
    // has to be released, or the possessing manager would be left with an object that is gone.
    Engine::Object::Destroy(heli->gameObject());
    Frames(1);
    EXPECT_EQ(Sequence({GameEvent::UnPossessControllable}),
              (std::vector<std::string>{"UnPossessControllable"}));
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), nullptr);
}

}  // namespace
