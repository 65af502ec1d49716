/*
 * Follows damage into and out of enemies: how armor, health and the AI's own counter share a hit,
 * how one death is announced, what the enemy's ray strikes, and what being run into costs. Direct
 * calls to ReceiveDamage and Kill test the arithmetic; the shot and contact tests place real
 * colliders and let physics and the ray do the rest. A Recorder collects the kills and hit effects
 * sent out as events, so where a gunman may already have fired, it is cleared before the shot
 * under test.
 */
#include <gtest/gtest.h>

#include "combat/police/PoliceManager.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/combat/enemies/EnemyFixture.h"
#include "tests/combat/weapons/WeaponFixture.h"

namespace {

using EnemyTest::Recorder;

class EnemyDamage : public EnemyTest::EnemyTest {};

TEST_F(EnemyDamage, ArmorTakesAPlayerHitWhileTheAiIsHandedTheRawAmount) {
    SpawnCharacter({0, 0.05f, -6});
    Enemy* enemy = Spawn("Gunman", {0, 0, 10});
    enemy->ReceiveDamage(50, "Player", "Bullet");
    EXPECT_EQ(enemy->GetHealth(), 100);
    // Armor starts at 100 and takes all 50, so health is untouched, while the AI's counter drops
    // from 100 to 50 as if there were no armor.
    EXPECT_EQ(enemy->GetArmor(), 50);
    EXPECT_EQ(enemy->receiver.Get()->lastDamage().damageValue, 50);
    EXPECT_EQ(enemy->receiver.Get()->lastDamage().sender.Get(), enemy->transform());
    EXPECT_EQ(enemy->controller.Get()->health(), 50);
    // The AI's own counter runs out long before the enemy's: it stays up until the enemy dies.
    enemy->ReceiveDamage(120, "Player", "Bullet");
    // The 50 armor left takes its part of 120 and health the other 70, leaving 30. The AI's
    // counter would go to 50 - 120 and stops at 0.
    EXPECT_EQ(enemy->GetHealth(), 30);
    EXPECT_EQ(enemy->controller.Get()->health(), 0);
    EXPECT_FALSE(enemy->controller.Get()->isDead());
    EXPECT_TRUE(enemy->IsTargetable());
}

TEST_F(EnemyDamage, OneDeathOneAnnouncementWhateverComesAfter) {
    Recorder recorder;
    Enemy* enemy = Spawn("Gunman", {3, 0, 4});
    // A handle, not a plain pointer, because it reads as null once the object is gone, which is
    // the last check here.
    Engine::Handle<Engine::GameObject> indicator = enemy->enemyIndicator;
    ASSERT_TRUE(indicator.Get());
    int killedSignals = 0;
    enemy->OnKilled().Connect([&killedSignals](Keltra::Units::IUnit*) { ++killedSignals; });
    // Read before the kill, so the announcement is compared with the place where the enemy died.
    const Engine::Vector3 at = enemy->transform()->position();
    enemy->Kill("Player", "Other");
    // The second kill and the damage after it reach a dead enemy and must add neither an event nor
    // a signal.
    enemy->Kill("Player", "Other");
    enemy->ReceiveDamage(50, "Player", "Bullet");
    ASSERT_EQ(recorder.kills.size(), 1u);
    EXPECT_EQ(recorder.kills[0].unitType, "Enemy");
    EXPECT_EQ(recorder.kills[0].instigator, "Player");
    EXPECT_EQ(recorder.kills[0].position, at);
    EXPECT_EQ(killedSignals, 1);
    EXPECT_EQ(enemy->GetHealth(), 0);
    EXPECT_EQ(enemy->GetArmor(), 0);
    EXPECT_FALSE(enemy->IsTargetable());
    EXPECT_TRUE(enemy->controller.Get()->isDead());
    Frames(1);
    EXPECT_FALSE(indicator.Get());
}

TEST_F(EnemyDamage, DamageKillsThroughArmorAndHealingAndArmorClamp) {
    struct Step {
        const char* what;
        int32_t amount;
        int32_t health;
        int32_t armor;
    };
    // From 100 health and 100 armor: 120 takes all the armor and 20 health; the heal stops at 100
    // and the armor at 100; 150 takes the armor and 50 health; a negative heal is ignored and does
    // no damage; the last 60 is more than the 50 left, so health stops at 0 and the enemy dies.
    const Step steps[] = {{"damage", 120, 80, 0}, {"heal", 50, 100, 0}, {"armor", 500, 100, 100},
                          {"damage", 150, 50, 0}, {"heal", -10, 50, 0}, {"damage", 60, 0, 0}};
    Recorder recorder;
    Enemy* enemy = Spawn("Gunman", {0, 0, 10});
    for (const Step& s : steps) {
        const std::string what = s.what;
        if (what == "damage")
            enemy->ReceiveDamage(s.amount, "Other", "Bullet");
        else if (what == "heal")
            enemy->ReceiveHeal(s.amount, "Other", "MedKit");
        else
            enemy->ReceiveArmor(s.amount, "Other", "Armor");
        EXPECT_EQ(enemy->GetHealth(), s.health) << s.what << " " << s.amount;
        EXPECT_EQ(enemy->GetArmor(), s.armor) << s.what << " " << s.amount;
    }
    ASSERT_EQ(recorder.kills.size(), 1u);
    EXPECT_EQ(recorder.kills[0].instigator, "Other");
}

// The enemy's shot: a ray from the muzzle along its forward against the shooting layers.
class EnemyShot : public EnemyTest::EnemyTest {
protected:
    void Aim(Enemy* enemy, Engine::Vector3 at) {
        // Only the muzzle is turned, from its own position towards the point, since the ray
        // follows the muzzle's forward and not the body's.
        Engine::Transform* muzzle = enemy->shooter.Get()->currentWeapon()->transform();
        muzzle->SetRotation(Engine::Quaternion::LookRotation(at - muzzle->position()));
    }
};

TEST_F(EnemyShot, AUnitInLineTakesTheShotAWallOrAMissTakesNothing) {
    struct Case {
        const char* name;
        bool wall;
        Engine::Vector3 aimAt;
        int32_t healthAfter;
        bool effect;
    };
    // One hit costs 5 health. The wall stands at z = 5, halfway to the character, and the last
    // point lies 30 units up, far over everything.
    const Case cases[] = {{"in line", false, {0, 1.0f, 10}, 95, true},
                          {"behind a wall", true, {0, 1.0f, 10}, 100, false},
                          {"a miss", false, {0, 30, 10}, 100, false}};
    PlayerCharacter* character = SpawnCharacter({0, 0.05f, 10});
    for (const Case& c : cases) {
        character->health = 100;
        Recorder recorder;
        Enemy* enemy = Spawn("Gunman", {0, 0, 0});
        // The shots here are the test's own: the gunman's brain, which fired on its first frame, rests.
        enemy->behaviourController.Get()->SetEnabled(false);
        // Reset again, because the gunman may have hit the character on its first frame, before
        // its brain was switched off.
        character->health = 100;
        recorder.hits.clear();
        recorder.hitRotations.clear();
        Engine::GameObject* wall = nullptr;
        if (c.wall) {
            wall = Engine::GameObject::Create("Wall");
            wall->transform()->SetPosition({0, 1.5f, 5});
            wall->AddComponent<Engine::BoxCollider>()->SetSize({6, 3, 0.5f});
        }
        Frames(1);
        Aim(enemy, c.aimAt);
        enemy->ShootRaycast();
        EXPECT_EQ(character->GetHealth(), c.healthAfter) << c.name;
        // Stops the test on a wrong count, so the lines below never index an empty list.
        ASSERT_EQ(recorder.hits.size(), c.effect ? 1u : 0u) << c.name;
        if (c.effect) {
            EXPECT_EQ(recorder.hits[0], "Human.Playerhit");
            const Engine::Vector3 along = recorder.hitRotations[0] * Engine::Vector3::forward();
            // A dot product above 0.95 allows about 18 degrees from straight ahead, room for the
            // muzzle not sitting exactly on the z axis.
            EXPECT_GT(Engine::Vector3::Dot(along, Engine::Vector3{0, 0, 1}), 0.95f) << "looks along the shot";
        }
        Engine::Object::DestroyImmediate(enemy->gameObject());
        if (wall) Engine::Object::DestroyImmediate(wall);
    }
}

TEST_F(EnemyShot, TheShotNamesTheEnemysTypeAndTheHitUnitsEffect) {
    Recorder recorder;
    Enemy* enemy = Spawn("Gunman", {0, 0, 0});
    enemy->behaviourController.Get()->SetEnabled(false);
    // Changed after the spawn, so the instigator reported below must be read from the enemy at the
    // moment of the shot.
    enemy->enemyType = "Police";
    Engine::GameObject* walker = Engine::GameObject::Create("Walker");
    walker->transform()->SetPosition({0, 1, 8});
    walker->AddComponent<Engine::BoxCollider>()->SetSize({1, 2, 1});
    auto* unit = walker->AddComponent<WeaponTest::RecordingUnit>();
    Frames(1);
    recorder.hits.clear();
    Aim(enemy, {0, 1, 8});
    enemy->ShootRaycast();
    ASSERT_EQ(unit->damage.size(), 1u);
    EXPECT_EQ(unit->damage[0].amount, enemy->damage);
    EXPECT_EQ(unit->damage[0].instigator, "Police");
    EXPECT_EQ(unit->damage[0].source, "Bullet");
    ASSERT_EQ(recorder.hits.size(), 1u);
    // The name follows what was struck: the character gave Human.Playerhit, this unit gives
    // Humanhit.
    EXPECT_EQ(recorder.hits[0], "Humanhit");
}

TEST_F(EnemyShot, TheShooterFiresTheShotThroughItsHookInTheTemplate) {
    PlayerCharacter* character = SpawnCharacter({0, 0.05f, 12});
    Enemy* enemy = Spawn("Gunman", {0, 0, 0});
    // Health and armor are added up, because armor would hide the hit from a check on health
    // alone.
    const int32_t before = character->GetHealth() + character->GetArmor();
    // Here the brain stays on: aiming, timing and the hook are left to the gunman itself.
    RunSeconds(3);
    EXPECT_GE(enemy->shooter.Get()->shotsFired(), 1);
    EXPECT_LT(character->GetHealth() + character->GetArmor(), before);
}

// What runs into the enemy hurts it: six times the shared collision damage, named by the other side.
class EnemyContact : public EnemyTest::EnemyTest {};

TEST_F(EnemyContact, CarsAndCratesHurtAndNameTheirInstigator) {
    struct Case {
        const char* name;
        const char* driver;  // "" for a crate
        float speed;
        bool hurts;
        bool wakes;  // only the player's own hits wake a passive enemy
    };
    // The two crates differ only in speed, so the slow one shows that a gentle push costs nothing.
    const Case cases[] = {{"the player's car", "Player", 8, true, true},
                          {"an AI car", "Ai", 8, true, false},
                          {"a crate", "", 9, true, false},
                          {"a slow crate", "", 4, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enemy* enemy = Spawn("PassiveGunman", {0, 0, 0});
        // Plenty of health keeps the enemy alive through repeated contacts, and no armor means the
        // whole amount comes off health, which the check on multiples of six depends on.
        enemy->health = enemy->maxHealth = 1000;
        enemy->armor = 0;
        Engine::GameObject* other = nullptr;
        // An empty driver name picks the crate.
        if (*c.driver) {
            WheeledVehicle* car = Sedan({0, 0.05f, -3.5f});
            car->driverType = c.driver;
            car->rigidbody.Get()->SetVelocity({0, 0, c.speed});
            other = car->gameObject();
        } else {
            other = Engine::GameObject::Create("Crate");
            other->transform()->SetPosition({0, 0.6f, -3});
            other->AddComponent<Engine::BoxCollider>()->SetSize({1, 1, 1});
            auto* body = other->AddComponent<Engine::Rigidbody>();
            body->SetMass(400);
            Frames(1);
            body->SetVelocity({0, 0, c.speed});
        }
        std::vector<int32_t> healths;
        // The lambda keeps a reference to the list, so the enemy must be destroyed before the list
        // goes out of scope at the end of the loop body.
        enemy->OnHealthUpdated().Connect(
            [&healths](Keltra::Units::IUnit* u) { healths.push_back(u->GetHealth()); });
        RunSeconds(1.5);
        EXPECT_EQ(!healths.empty(), c.hurts);
        // If the shared collision damage were 5, a hit would cost 30 and leave 970. Further hits
        // take off other multiples of six, so the total lost always divides evenly.
        for (int32_t h : healths) EXPECT_EQ((1000 - h) % 6, 0) << h;
        EXPECT_EQ(enemy->awakened, c.wakes);
        Engine::Object::DestroyImmediate(enemy->gameObject());
        Engine::Object::DestroyImmediate(other);
        Frames(1);
    }
}

TEST_F(EnemyContact, RunOverByThePlayerTheKillIsThePlayersAndRaisesTheWantedLevel) {
    Recorder recorder;
    // The wanted level hears the enemy's announcement through its "Enemy" penalty row.
    const Engine::Json police = {{"name", "Police"},
                                 {"components",
                                  {{{"type", "PoliceManager"},
                                    {"killPenalties", {{{"unitType", "Enemy"}, {"wantedLevelPenalty", 40}}}},
                                    {"difficulties", Engine::Json::array()}}}}};
    // Only the Enemy row is given, so any wanted level seen below comes from this kill's penalty.
    auto* manager = Engine::Instantiate(*Engine::Template::FromJson(police))
                        ->GetComponent<Keltra::Police::PoliceManager>();
    ASSERT_NE(manager, nullptr);
    Enemy* enemy = Spawn("Gunman", {0, 0, 0});
    // From 14 units back at 20 a second the car arrives after about 0.7 s, well inside the 1.5 s
    // run.
    WheeledVehicle* car = Sedan({0, 0.05f, -14});
    car->driverType = "Player";
    car->rigidbody.Get()->SetVelocity({0, 0, 20});
    RunSeconds(1.5);
    // The car may touch the enemy more than once, yet a single kill may be announced, or the
    // penalty would be counted twice.
    ASSERT_EQ(recorder.kills.size(), 1u);
    EXPECT_EQ(recorder.kills[0].unitType, "Enemy");
    EXPECT_EQ(recorder.kills[0].instigator, "Player");
    EXPECT_EQ(enemy->GetHealth(), 0);
    EXPECT_NEAR(manager->currentWantedLevel, 40.0f, 0.5f);  // less a second's decay at most
    // Forty points, or slightly less after the decay, make two stars.
    EXPECT_EQ(manager->currentStars, 2);
}

}  // namespace
