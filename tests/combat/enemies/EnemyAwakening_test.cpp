/*
 * Checks what turns a passive enemy aggressive: a player's shot or kill close by, or the player
 * entering or leaving a vehicle at any distance. Events are sent straight to the event system, and
 * the outcome is read at once from the awakened flag, the target's name and the behaviour key.
 * Enemies listen from spawn until destruction, so the tables use a fresh enemy for each case and
 * destroy it immediately, before the next event goes out.
 */
#include <gtest/gtest.h>

#include "combat/weapons/Weapon.h"
#include "tests/combat/enemies/EnemyFixture.h"

namespace {

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;

class EnemyAwakening : public EnemyTest::EnemyTest {};

TEST_F(EnemyAwakening, APlayerShotWakesAPassiveEnemyOnceWithinReach) {
    struct Case {
        float distance;
        bool wakes;
    };
    // The two distances lie just inside and just outside the reach.
    const Case cases[] = {{39, true}, {41, false}};
    PlayerCharacter* character = SpawnCharacter({0, 0.05f, -6});
    ASSERT_TRUE(Player::IsCharacterSet());
    for (const Case& c : cases) {
        Enemy* enemy = Spawn("PassiveGunman", {0, 0, 0});
        EXPECT_EQ(TargetName(enemy), "none");
        Keltra::Weapons::Weapon weapon;
        Engine::GameObject* model = Engine::GameObject::Create("Model");
        // The character stands 6 units from the enemy in both cases, so the distance that counts
        // is the one to the weapon's model, not to the player.
        model->transform()->SetPosition({c.distance, 0, 0});
        weapon.spawnedWeapon = model;
        EventArgs<Keltra::Weapons::Weapon*> fired(&weapon);
        EventSystem::CallEvent(GameEvent::WeaponFired, fired);
        EXPECT_EQ(enemy->awakened, c.wakes) << c.distance;
        EXPECT_EQ(TargetName(enemy), c.wakes ? character->gameObject()->name : "none") << c.distance;
        EXPECT_EQ(BehaviourKey(enemy), c.wakes ? "Aggressive" : "Idle") << c.distance;
        if (c.wakes) {
            // Once: a second shot aims again but never switches the behaviour again.
            enemy->behaviourController.Get()->ChangeBehaviour(std::string("Idle"));
            EventSystem::CallEvent(GameEvent::WeaponFired, fired);
            EXPECT_EQ(BehaviourKey(enemy), "Idle");
        }
        Engine::Object::DestroyImmediate(enemy->gameObject());
        Engine::Object::DestroyImmediate(model);
    }
}

TEST_F(EnemyAwakening, APlayerKillNearbyWakesOnlyTheLiving) {
    struct Case {
        const char* name;
        bool deadFirst;
        const char* instigator;
        float distance;
        bool wakes;
    };
    // The distance is that of the victim's position. The driver's kill at 10 is well within reach,
    // so only the instigator's name can hold the enemy back.
    const Case cases[] = {{"alive, 30 away", false, "Player", 30, true},
                          {"dead, 30 away", true, "Player", 30, false},
                          {"alive, 45 away", false, "Player", 45, false},
                          {"alive, a driver's kill", false, "Driver", 10, false}};
    SpawnCharacter({0, 0.05f, -6});
    for (const Case& c : cases) {
        Enemy* enemy = Spawn("PassiveGunman", {0, 0, 0});
        // Killed before the event, so a listener that forgot to check for life would wake a
        // corpse.
        if (c.deadFirst) enemy->Kill("Other", "Other");
        EventSystem::CallEvent(GameEvent::HumanKilled,
                               UnitKilledEventArgs("Pedestrian", c.instigator, {0, 0, c.distance}));
        EXPECT_EQ(enemy->awakened, c.wakes) << c.name;
        EXPECT_EQ(TargetName(enemy) != "none", c.wakes) << c.name;
        Engine::Object::DestroyImmediate(enemy->gameObject());
    }
}

TEST_F(EnemyAwakening, VehicleChangesWakePassiveEnemiesAnywhere) {
    PlayerCharacter* character = SpawnCharacter({0, 0.05f, -6});
    WheeledVehicle* car = Sedan({6, 0.05f, 0});
    // At 200 units it is far past the reach of shots and kills, so waking here shows that vehicle
    // events ignore distance.
    Enemy* far = Spawn("PassiveGunman", {200, 0, 0});
    EventArgs<Keltra::Vehicles::IVehicle*> entered(car);
    EventSystem::CallEvent(GameEvent::EnteredVehicle, entered);
    EXPECT_TRUE(far->awakened);
    EXPECT_EQ(TargetName(far), car->gameObject()->name);
    EXPECT_EQ(BehaviourKey(far), "Aggressive");
    EventSystem::CallEvent(GameEvent::LeftVehicle);
    EXPECT_EQ(TargetName(far), character->gameObject()->name);
    // With no character to turn to, the target stays as it was.
    EventSystem::CallEvent(GameEvent::EnteredVehicle, entered);
    // With the character unset there is nobody to aim at; the enemy must keep the car and not end
    // up with an empty target.
    Player::CharacterUnSet();
    EventSystem::CallEvent(GameEvent::LeftVehicle);
    EXPECT_EQ(TargetName(far), car->gameObject()->name);
}

TEST_F(EnemyAwakening, AnAggressiveEnemyAimsAtThePlayerFromTheStartAndAnnouncesItself) {
    PlayerCharacter* character = SpawnCharacter({0, 0.05f, -6});
    // The counter runs on through the test, so the checks compare against a value taken just
    // before.
    const int spawnedBefore = Count(GameEvent::EnemySpawned);
    Enemy* gunman = Spawn("Gunman", {0, 0, 20});
    EXPECT_EQ(Count(GameEvent::EnemySpawned), spawnedBefore + 1);
    EXPECT_EQ(TargetName(gunman), character->gameObject()->name);
    EXPECT_FALSE(gunman->awakened) << "aggressive from the start never switches";
    EXPECT_EQ(gunman->controller.Get()->health(), 100) << "the AI starts full at the enemy's health";
    const int despawnedBefore = Count(GameEvent::EnemyDespawned);
    Engine::Object::Destroy(gunman->gameObject());
    Frames(1);
    EXPECT_EQ(Count(GameEvent::EnemyDespawned), despawnedBefore + 1);
    // Gone from the bus too: a later shot reaches no freed listener.
    EventSystem::CallEvent(GameEvent::LeftVehicle);
}

}  // namespace
