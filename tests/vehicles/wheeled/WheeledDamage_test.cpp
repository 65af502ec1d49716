/*
 * Follows a car from the first hit to its removal: armor and health, burning or instant explosion,
 * area damage, repair, the black wreck and the clean-up of abandoned cars. Damage enters through
 * ReceiveDamage, Kill or a real crash. A burning car explodes after a wait, and the explosion
 * raises OnKilled, then hurts units nearby, then removes the car. Tests observe this through
 * signals, through dummy units that record their hits, and through game time read between frames.
 * Many cases reuse the same spot and object name, so each car must be destroyed and a frame run
 * before the next is spawned.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "tests/framework/units/UnitFixture.h"
#include "tests/vehicles/wheeled/CarFixture.h"

using Engine::Vector3;
using UnitTest::DummyUnit;

namespace {

// Keeps the last contact its object heard, beside the car on the same object.
class ContactProbe : public Engine::Behaviour {
public:
    std::optional<Engine::Collision> last;
    void OnCollisionEnter(const Engine::Collision& collision) override {
        // The first contact is kept and later ones are ignored, so the damage is compared with the
        // blow that opened the crash.
        if (!last) last = collision;
    }
};

class DamageTest : public CarTest::CarFixture {
protected:
    // Each collider sits on a child of its own, while the unit sits on the parent. With more than
    // one, the same unit can be found several times by an overlap query.
    static DummyUnit* Dummy(Vector3 at, int colliders = 1) {
        Engine::GameObject* go = Engine::GameObject::Create("Dummy");
        go->transform()->SetPosition(at);
        for (int i = 0; i < colliders; ++i) {
            Engine::GameObject* part = Engine::GameObject::Create("Part");
            part->transform()->SetParent(go->transform(), false);
            part->transform()->SetLocalPosition({0, 0.3f * i, 0});
            part->AddComponent<Engine::SphereCollider>()->SetRadius(0.25f);
        }
        return go->AddComponent<DummyUnit>();
    }
    static Engine::Camera* CameraAt(Vector3 at) {
        Engine::GameObject* go = Engine::GameObject::Create("ViewCamera");
        go->transform()->SetPosition(at);
        return go->AddComponent<Engine::Camera>();
    }
    static bool Gone(const std::string& name) { return Engine::GameObject::Find(name) == nullptr; }
    // An exploded car also has deathInProgress set, so that flag alone does not tell fire from
    // wreck.
    static bool Burning(const WheeledVehicle* car) {
        return car->deathInProgress && !car->exploded && car->fireParticles->isPlaying();
    }
    // Frames until `done` holds or `limit` frames passed; the game time then.
    float RunUntil(const std::function<bool()>& done, int limit = 1000) {
        // The condition is tested before each frame, so one that already holds costs no time.
        // Reaching the limit is not reported; the caller then sees a time far from the one it
        // expects.
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return Engine::Time::time();
    }
};

// Health and armor are what the car has just before the hit, and outcome is what the hit must lead
// to at once, before any further frame.
struct DeathRow {
    std::string name;
    int32_t health, armor, damage;
    std::string source;
    bool alreadyBurning;
    std::string outcome;  // "instant", "burning" or "none"
};

}  // namespace

// Armor absorbs first: with 20 health, 20 armor and a hit of 30, ten points get through and ten
// health remain. When health runs out, an explosive hit of more than half the maximum skips the
// fire. The comparison is strict, so 50 of 100 still burns and 60 explodes.
TEST_F(DamageTest, DamageDecidesBetweenInstantDeathBurningAndNothing) {
    const DeathRow rows[] = {
        {"explosive hit above half the maximum", 40, 0, 60, "Explosive", false, "instant"},
        {"the same hit from a bullet", 40, 0, 60, "Bullet", false, "burning"},
        {"explosive hit of exactly half", 50, 0, 50, "Explosive", false, "burning"},
        {"armor takes the hit", 40, 100, 60, "Explosive", false, "none"},
        {"armor takes part, health is left", 20, 20, 30, "Bullet", false, "none"},
        {"damage while burning starts nothing new", 0, 0, 60, "Explosive", true, "burning"},
    };
    for (const DeathRow& row : rows) {
        SCOPED_TRACE(row.name);
        WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
        Frames(1);
        // The fire is lit before health and armor are set and before the killed counter is
        // connected, so the counter sees nothing but the hit under test.
        if (row.alreadyBurning) car->ReceiveDamage(100, "Other", "Bullet");
        car->currentHealth = row.health;
        car->currentArmor = row.armor;
        int killed = 0;
        car->OnKilled().Connect([&](Keltra::Units::IUnit*) { ++killed; });
        car->ReceiveDamage(row.damage, "Player", row.source);
        const std::string outcome = car->exploded ? "instant" : Burning(car) ? "burning" : "none";
        EXPECT_EQ(outcome, row.outcome);
        // Catching fire does not count as a kill yet; the signal comes with the explosion.
        EXPECT_EQ(killed, row.outcome == "instant" ? 1 : 0);
        EXPECT_EQ(car->DamageState(), row.outcome == "instant"   ? "exploded"
                                      : row.outcome == "burning" ? "burning"
                                                                 : "intact");
        Engine::Object::Destroy(car->gameObject());
        Frames(1);
    }
}

TEST_F(DamageTest, InstantDeathNotifiesKilledBeforeHealthUpdated) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
    Frames(1);
    car->currentHealth = 40;
    // Both listeners write to the same list, which turns the order of the signals into something
    // that can be compared.
    std::vector<std::string> order;
    car->OnKilled().Connect([&](Keltra::Units::IUnit*) { order.push_back("killed"); });
    car->OnHealthUpdated().Connect([&](Keltra::Units::IUnit*) { order.push_back("health"); });
    car->ReceiveDamage(60, "Player", "Explosive");
    EXPECT_EQ(order, (std::vector<std::string>{"killed", "health"}));
    // An exploded car must no longer drive: AI off, brake on, throttle at zero. The fire never
    // played, because instant death passes over the burning stage.
    EXPECT_FALSE(car->aiEnabled);
    EXPECT_TRUE(car->isBraking);
    EXPECT_EQ(car->currentTorqueAxisValue, 0.0f);
    EXPECT_FALSE(car->fireParticles->isPlaying());
    EXPECT_TRUE(car->explosionParticles->isPlaying());
}

// The time line counts from the hit: 5 seconds of fire, the explosion with its signal, area damage
// 0.05 later, and removal another 5 seconds after that, 10.05 in all.
TEST_F(DamageTest, BurningCarExplodesDealsAreaDamageAndIsRemovedOnTime) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0});
    DummyUnit* near = Dummy({5, 0.05f, 0});
    float killedAt = -1;
    car->OnKilled().Connect([&](Keltra::Units::IUnit*) { killedAt = Engine::Time::time(); });
    const float start = Engine::Time::time();
    car->ReceiveDamage(100, "Player", "Bullet");
    EXPECT_TRUE(Burning(car)) << "fire at 0";
    // The two waits run one after the other, so the second goes on from the moment of the area
    // damage. The dummy stands at distance 5, where the damage is still full.
    const float hitAt = RunUntil([&] { return !near->hits.empty(); });
    const float goneAt = RunUntil([&] { return Gone("TestSedan"); });
    // The waits resume on the first frame past their time.
    const float frame = 0.061f;
    // The tolerance of 0.061 is three frames of 0.02 and a little over, since each wait may end up
    // to a frame late and the delays add up.
    EXPECT_NEAR(killedAt - start, 5.0f, frame);
    EXPECT_NEAR(hitAt - start, 5.05f, frame);
    EXPECT_NEAR(goneAt - start, 10.05f, frame);
    ASSERT_EQ(near->hits.size(), 1u);
    EXPECT_EQ(near->hits[0].amount, 100);
    EXPECT_EQ(near->hits[0].instigator, "Player");
    EXPECT_EQ(near->hits[0].source, "CarExplosion");
}

TEST_F(DamageTest, RepairWhileBurningPutsOutTheFire) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0});
    car->ReceiveDamage(100, "Player", "Bullet");
    Frames(100);  // two seconds of burning
    car->ReceiveHeal(30, "Player", "Repair");
    EXPECT_FALSE(car->deathInProgress);
    EXPECT_FALSE(car->fireParticles->isPlaying());
    EXPECT_FALSE(car->fireAudioRef->isPlaying());
    // Twelve more seconds reach well past the 10.05 at which an unrepaired car would be gone. If
    // the repair merely hid the flames and left the countdown running, the car would explode here.
    Frames(600);
    EXPECT_FALSE(Gone("TestSedan"));
    EXPECT_FALSE(car->exploded);
    // Health was at zero, so the repair of 30 is all it has.
    EXPECT_EQ(car->currentHealth, 30);
    EXPECT_EQ(car->DamageState(), "intact");
}

TEST_F(DamageTest, WreckStaysWithoutDestroyAfterExplode) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0});
    car->destroyAfterExplode = false;
    car->Kill("Player", "Other");
    // Fourteen seconds pass, while a car that may be removed is gone about five seconds after its
    // explosion.
    Frames(700);
    EXPECT_FALSE(Gone("TestSedan"));
    EXPECT_EQ(car->DamageState(), "exploded");
}

// Kill on an intact car explodes it at once. One that already burns keeps its own countdown, so
// neither a second death nor an early explosion follows. In the third case a listener restores
// health while Kill is still notifying, so Kill has to look at the health again afterwards before
// it goes on to explode.
TEST_F(DamageTest, KillExplodesAnIntactCarOnlyAndHonoursAHealingListener) {
    struct Row {
        std::string name;
        bool burning;
        bool listenerHeals;
        bool explodesAtOnce;
    };
    for (const Row& row : {Row{"intact", false, false, true}, Row{"burning", true, false, false},
                           Row{"a listener heals", false, true, false}}) {
        SCOPED_TRACE(row.name);
        WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
        Frames(1);
        if (row.burning) car->ReceiveDamage(100, "Other", "Bullet");
        if (row.listenerHeals)
            car->OnHealthUpdated().Connect([car](Keltra::Units::IUnit*) {
                // The test for zero keeps the listener from healing again on a later update,
                // including one raised by its own heal.
                if (car->currentHealth == 0) car->ReceiveHeal(50, "Medic", "Repair");
            });
        int killed = 0;
        car->OnKilled().Connect([&](Keltra::Units::IUnit*) { ++killed; });
        car->Kill("Player", "Other");
        EXPECT_EQ(killed, row.explodesAtOnce ? 1 : 0);
        EXPECT_EQ(car->exploded, row.explodesAtOnce);
        // Stays true for the burning car because its death was already under way before Kill.
        EXPECT_EQ(car->deathInProgress, row.explodesAtOnce || row.burning);
        if (row.listenerHeals) {
            EXPECT_EQ(car->currentHealth, 50);
        }
        Engine::Object::Destroy(car->gameObject());
        Frames(1);
    }
}

TEST_F(DamageTest, ExplosionFallsOffWithDistanceAndHitsEachUnitOnce) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0});
    // Full damage within 0.65 x 15 = 9.75, none at 15.
    const Vector3 centre = car->transform()->position();
    DummyUnit* at5 = Dummy(centre + Vector3{5, 0, 0});
    // Halfway between 9.75 and 15: (15 - 12.375) / (15 - 9.75) = 0.5, hence 50 of 100.
    DummyUnit* at12 = Dummy(centre + Vector3{0, 0, 12.375f});
    DummyUnit* at15 = Dummy(centre + Vector3{-15, 0, 0});
    DummyUnit* threeParts = Dummy(centre + Vector3{0, 0, -6}, 3);
    car->Kill("Player", "Other");
    // Five frames are 0.1 seconds, enough for the area damage that follows the explosion by 0.05.
    Frames(5);
    ASSERT_EQ(at5->hits.size(), 1u);
    EXPECT_EQ(at5->hits[0].amount, 100);
    ASSERT_EQ(at12->hits.size(), 1u);
    EXPECT_EQ(at12->hits[0].amount, 50);
    // The sphere collider has a radius of 0.25 and so reaches in to 14.75, but the falloff is
    // taken from the unit's own position at 15. The unit is therefore hit, with an amount of zero.
    ASSERT_EQ(at15->hits.size(), 1u) << "its collider touches the sphere";
    EXPECT_EQ(at15->hits[0].amount, 0);
    // Three colliders lie in the blast but belong to one unit, which must be hurt once and not
    // three times.
    EXPECT_EQ(threeParts->hits.size(), 1u);
}

// A crash costs its impulse divided by 400, scaled by the mass ratio when the other side has a
// body. The player is named whenever either car is the player's, whichever one was hurt; otherwise
// the instigator is "Other".
TEST_F(DamageTest, CollisionsDamageByImpulseAndNameThePlayerAsInstigator) {
    struct Row {
        std::string name;
        float speed;
        bool thisDrivenByPlayer;
        bool hitsPlayersCar;  // else a wall
        bool damaged;
        std::string instigator;
    };
    const Row rows[] = {
        {"slow bump", 5, false, false, false, ""},
        {"this car driven by the player", 20, true, false, true, "Player"},
        {"a traffic car hitting the player's car", 20, false, true, true, "Player"},
        {"a traffic car hitting a wall", 20, false, false, true, "Other"},
    };
    // With `health` 1 the blow kills the car, and its explosion names the instigator to a witness.
    for (const bool fatal : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name + (fatal ? " (fatal)" : ""));
            // A bump that does no damage cannot kill, so that row has no fatal form.
            if (fatal && !row.damaged) continue;
            WheeledVehicle* car = Sedan({0, 0.05f, 0});
            auto* probe = car->gameObject()->AddComponent<ContactProbe>();
            // A large health pool lets the car survive the crash, so that the loss can be read off
            // as the damage.
            car->maxHealth = 1000;
            car->currentHealth = fatal ? 1 : 1000;
            if (row.thisDrivenByPlayer) car->driverType = Keltra::Vehicles::DriverType::Player;
            Engine::GameObject* obstacle = nullptr;
            if (row.hitsPlayersCar) {
                obstacle = Engine::Instantiate(*Engine::Templates::Get("Sedan"), {0, 0.05f, 6},
                                               Engine::Quaternion::identity());
                // The second car first gets time to settle; its driver is set just before the
                // crash.
                Frames(110);
                obstacle->GetComponent<WheeledVehicle>()->driverType = Keltra::Vehicles::DriverType::Player;
            } else {
                obstacle = Engine::GameObject::Create("Wall");
                obstacle->transform()->SetPosition({0, 1, 5});
                obstacle->AddComponent<Engine::BoxCollider>()->SetSize({6, 2, 0.5f});
            }
            DummyUnit* witness = Dummy({-4, 0.05f, 0});
            int healthUpdates = 0;
            car->OnHealthUpdated().Connect([&](Keltra::Units::IUnit*) { ++healthUpdates; });
            // Cars start on their brakes, which would slow the run-up and weaken the blow.
            car->StopBraking();
            car->rigidbody->SetVelocity({0, 0, row.speed});
            Frames(30);
            ASSERT_TRUE(probe->last.has_value()) << "the car met the obstacle";
            // Copied, because the probe sits on the car and goes with it when the car is removed.
            const Engine::Collision hit = *probe->last;
            if (fatal) {
                // The witness keeps beside the car, wherever the crash sent it.
                for (int i = 0; i < 28 && witness->hits.empty(); ++i) {
                    witness->transform()->SetPosition(car->transform()->position() + Vector3{-3, 0, 0});
                    Frames(10);
                }
                ASSERT_FALSE(witness->hits.empty()) << car->DamageState() << " " << car->currentHealth;
                // The instigator has to survive the burning stage: it is noted at the crash and
                // used only when the explosion deals its damage.
                EXPECT_EQ(witness->hits[0].instigator, row.instigator);
            } else if (!row.damaged) {
                EXPECT_EQ(car->currentHealth, 1000);
                EXPECT_EQ(healthUpdates, 0);
            } else {
                float expected = hit.impulse.magnitude() / 400.0f;
                // A heavier opponent hurts more and a lighter one less. A wall has no body, so the
                // impulse counts unscaled.
                if (hit.rigidbody) expected *= hit.rigidbody->mass() / car->rigidbody->mass();
                // Below 1 the damage would be cut to zero as an integer, and the comparison that
                // follows would hold even for an unharmed car.
                EXPECT_GE(expected, 1.0f);
                // Later contacts of the same crash may add a little.
                EXPECT_GE(1000 - car->currentHealth, static_cast<int32_t>(expected));
                // For an expected 30.5 this accepts a loss from 30 to 61.
                EXPECT_LE(1000 - car->currentHealth, static_cast<int32_t>(expected) * 2 + 1);
            }
            // A car that exploded may already have been removed, so it is looked up by name
            // instead of through the old pointer.
            if (Engine::GameObject* go = Engine::GameObject::Find("TestSedan")) Engine::Object::Destroy(go);
            Engine::Object::Destroy(obstacle);
            Engine::Object::Destroy(witness->gameObject());
            Frames(2);
        }
    }
}

// The paint is overridden with property blocks on the car's own renderers. The twin comes from the
// same template, so blackening a shared material would show up on it.
TEST_F(DamageTest, WreckIsBlackThroughItsOwnRenderers) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
    Engine::GameObject* twin =
        Engine::Instantiate(*Engine::Templates::Get("Sedan"), {10, 0.05f, 0}, Engine::Quaternion::identity());
    Frames(1);
    car->Kill("Player", "Other");
    Frames(5);
    const int base = Engine::MaterialPropertyBlock::PropertyToID("_BaseColor");
    const int specular = Engine::MaterialPropertyBlock::PropertyToID("_SpecColor");
    ASSERT_FALSE(car->meshes.empty());
    for (auto& mesh : car->meshes) {
        Engine::MaterialPropertyBlock block;
        mesh->GetPropertyBlock(block);
        EXPECT_EQ(block.GetColor(base), (Engine::Color{0, 0, 0, 1}));
        EXPECT_EQ(block.GetColor(specular), (Engine::Color{0, 0, 0, 0}));
        EXPECT_EQ(mesh->DrawColor(), (Engine::Color{0, 0, 0, 1}));
    }
    for (auto& wheel : car->wheelControllers) {
        Engine::MaterialPropertyBlock block;
        wheel.mesh->GetPropertyBlock(block);
        EXPECT_EQ(block.GetColor(base), (Engine::Color{0, 0, 0, 1}));
    }
    auto* other = twin->GetComponent<WheeledVehicle>();
    for (auto& mesh : other->meshes) {
        // Having no block at all is stricter than having the right colour: the twin must not have
        // been touched.
        EXPECT_FALSE(mesh->HasPropertyBlock());
        EXPECT_EQ(mesh->DrawColor(), mesh->material.color);
    }
    // Intact again: the authored paint and the template's specular colour.
    car->SetDestroyedLook(false);
    for (auto& mesh : car->meshes) {
        Engine::MaterialPropertyBlock block;
        mesh->GetPropertyBlock(block);
        EXPECT_EQ(block.GetColor(specular), car->baseSpecColor);
        EXPECT_EQ(mesh->DrawColor(), mesh->material.color);
    }
}

// Leaving the car starts a routine that removes it once the camera is far enough away. The limit
// lies between 100 and 151, and getting back in cancels the routine.
TEST_F(DamageTest, CarLeftFarFromTheCameraIsRemoved) {
    struct Row {
        std::string name;
        float distance;
        bool reenter;
        bool gone;
    };
    for (const Row& row : {Row{"left 151 away", 151, false, true}, Row{"left 100 away", 100, false, false},
                           Row{"left 151 away, re-entered", 151, true, false}}) {
        SCOPED_TRACE(row.name);
        Engine::Camera* camera = CameraAt({row.distance, 0, 0});
        WheeledVehicle* car = Sedan({0, 0.05f, 0});
        car->Possessed();
        car->Unpossessed();
        EXPECT_TRUE(car->despawnRoutineRunning());
        if (row.reenter) {
            // Re-entry comes after 0.4 seconds, before the routine has removed the car, and must
            // stop it at once without a frame in between.
            Frames(20);
            car->Possessed();
            EXPECT_FALSE(car->despawnRoutineRunning());
        }
        Frames(100);
        EXPECT_EQ(Gone("TestSedan"), row.gone);
        // The car left 100 away was spared, yet its routine must go on watching: when the camera
        // later moves off, the car has to go as well.
        if (!row.gone && !row.reenter) {
            camera->transform()->SetPosition({151, 0, 0});
            Frames(100);
            EXPECT_TRUE(Gone("TestSedan")) << "once the camera is 151 away";
        }
        // The pointer may be used only if the car can still be found. The re-entered car is
        // released first, so that it is not destroyed while possessed.
        if (Engine::GameObject* go = Engine::GameObject::Find("TestSedan")) {
            car->Unpossessed();
            Engine::Object::Destroy(go);
        }
        Engine::Object::Destroy(camera->gameObject());
        Frames(2);
    }
}
