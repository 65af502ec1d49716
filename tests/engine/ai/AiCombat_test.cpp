/*
 * Checks how AI characters shoot, take damage, die and heal, and how their behaviours are looked
 * up by key. Damage enters through the receiver, the controller keeps the health, and the
 * behaviour controller shows the outcome as a state after the next frame. Health reaching 0 and
 * death are separate things: a special damage value ends the character. Shots are counted both by
 * the shooter itself and by a component called through its hook list.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/data/ComponentRegistry.h"
#include "tests/engine/ai/AiFixture.h"

namespace {

using AiTest::Character;
using Engine::AiDamage;
using Engine::Vector3;

// Counts the shots that reach it through a shooter's on-shot list in data.
class ShotCounter : public Engine::Behaviour {
public:
    const char* TypeName() const override { return "AiTestShotCounter"; }
    int shots = 0;
};
// Registered during static initialisation, so the method can be found by its two names before a
// test starts. The constant exists for that effect alone. The cast relies on the type name given
// here being the one ShotCounter reports.
const bool kCounterRegistered [[maybe_unused]] = Engine::AiShotMethods::Register(
    "AiTestShotCounter", "Count", [](Engine::Component& c) { ++static_cast<ShotCounter&>(c).shots; });

class AiCombat : public AiTest::AiTest {
protected:
    // A run speed of 0 keeps it from closing in, and the distances of 100 exceed those of the
    // targets used here. Whether it fires is then decided by the shooter's own range and line of
    // sight.
    Character Gunner() {
        return MakeCharacter(
            "Gunner", {0, 0, 0},
            Behaviour({{"mode", "Chase"}, {"runSpeed", 0}, {"stopDistance", 100}, {"aimDistance", 100}}));
    }
};

// Thirty rounds a minute is one every two seconds, so shots fall at about 0, 2, 4, 6 and 8
// seconds. The run of 599 frames stops just short of ten seconds, where a sixth would be due.
TEST_F(AiCombat, FiresOnlyInRangeAndSightAtItsRate) {
    struct Case {
        const char* name;
        float distance;
        bool wall;
        int shots;  // in ten seconds at 30 rounds a minute
    };
    const Case cases[] = {
        {"clear, in range", 20, false, 5}, {"out of range", 45, false, 0}, {"behind a wall", 20, true, 0}};
    for (const Case& c : cases) {
        Character ai = Gunner();
        auto* counter = ai.object->AddComponent<ShotCounter>();
        ai.shooter->fireRate = 30;
        ai.shooter->range = 40;
        ai.shooter->onShotHooks = {{{}, "AiTestShotCounter", "Count"}};
        Engine::GameObject* target = Box("Target", {0, 1, c.distance}, {1, 2, 1});
        // Halfway to the target and 3 units high, the wall covers the line between the muzzle and
        // the target box.
        Engine::GameObject* wall = c.wall ? Box("Wall", {0, 1.5f, c.distance / 2}, {4, 3, 0.5f}) : nullptr;
        ai.controller->SetCurrentTarget(target->transform());
        Frames(599);
        EXPECT_EQ(counter->shots, c.shots) << c.name;
        EXPECT_EQ(ai.shooter->shotsFired(), c.shots) << c.name;
        if (c.shots > 0) {
            // The muzzle looks at the target, so a shot along its forward goes there.
            const Vector3 forward = ai.shooter->currentWeapon()->transform()->forward();
            EXPECT_GT(Vector3::Dot(forward, Vector3{0, 0, 1}), 0.99f) << c.name;
        }
        Engine::Object::Destroy(ai.object);
        Engine::Object::Destroy(target);
        if (wall) Engine::Object::Destroy(wall);
        // Destroy is given a frame to take effect, or the old target and wall could still stand in
        // the next case's line of fire.
        Frames(1);
    }
}

// From 100, a hit of 50 leaves 50 and one of 80 stops at 0 without killing. The negative value
// does not heal, so health stays at 0. Only the killing value then sets the dead flag.
TEST_F(AiCombat, OnlyTheKillingRecordEndsTheCharacter) {
    Character ai = Gunner();
    Frames(1);
    struct Step {
        int32_t value;
        int32_t health;
        bool dead;
    };
    const Step steps[] = {
        {50, 50, false}, {80, 0, false}, {-20, 0, false}, {AiDamage::kKillingValue, 0, true}};
    for (const Step& s : steps) {
        AiDamage record;
        record.sender = ai.object->transform();
        record.damageValue = s.value;
        ai.receiver->TakeDamage(record);
        EXPECT_EQ(ai.controller->health(), s.health) << s.value;
        EXPECT_EQ(ai.controller->isDead(), s.dead) << s.value;
    }
    Frames(1);
    EXPECT_EQ(ai.brain->state(), Engine::AiState::Dead);
    EXPECT_EQ(ai.object->layer, ai.controller->deadLayer) << "off the aiming layers";
    EXPECT_TRUE(ai.object->GetComponent<Engine::Rigidbody>()->isKinematic());
    Engine::Handle<Engine::GameObject> body = ai.object;
    // The fixture sets a delay of 2 seconds: after about 1.5 the body must still be there, and
    // after about 2.5 it must be gone.
    RunSeconds(ai.controller->removeDelay - 0.5f);
    EXPECT_TRUE(body.Get()) << "removed only after the delay";
    RunSeconds(1.0f);
    EXPECT_FALSE(body.Get());
}

// The threshold is inclusive, so 10 makes it flinch and 5 does not. The flinch lasts 0.4 seconds,
// and after 0.6 the character must have left the state again.
TEST_F(AiCombat, HeavyHitsMakeItFlinchLightOnesDoNot) {
    struct Case {
        int32_t value;
        bool flinches;
    };
    const Case cases[] = {{5, false}, {10, true}, {60, true}};
    for (const Case& c : cases) {
        Character ai = MakeCharacter(
            "Gunner", {0, 0, 0},
            Behaviour({{"mode", "Chase"}, {"hitReactionMinDamage", 10}, {"hitReactionTime", 0.4}}));
        Frames(1);
        ai.receiver->TakeDamage({ai.object->transform(), c.value});
        Frames(1);
        EXPECT_EQ(ai.brain->state() == Engine::AiState::Hit, c.flinches) << c.value;
        RunSeconds(0.6f);
        EXPECT_NE(ai.brain->state(), Engine::AiState::Hit) << c.value;
        Engine::Object::DestroyImmediate(ai.object);
    }
}

// Changing the maximum also fills health up to it. From 150, a hit of 100 and a heal of 30 give
// 80. The last heal would overflow a 32-bit sum if it were simply added, and must still end at
// exactly 150.
TEST_F(AiCombat, HealthStartsFullAtItsMaximumAndHealsToIt) {
    Character ai = Gunner();
    ai.controller->ChangeMaxHealth(0);
    EXPECT_EQ(ai.controller->health(), 0);
    ai.controller->ChangeMaxHealth(150);
    EXPECT_EQ(ai.controller->health(), 150);
    ai.receiver->TakeDamage({{}, 100});
    ai.controller->AddHealth(30);
    EXPECT_EQ(ai.controller->health(), 80);
    ai.controller->AddHealth(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ai.controller->health(), 150);
}

// An unknown key, one that climbs out of the folder and an empty one all give null rather than a
// default behaviour. The mode is compared only where a behaviour was found.
TEST_F(AiCombat, BehavioursComeFromContentByPlainKeysOnly) {
    struct Case {
        const char* key;
        bool found;
        Engine::AiBehaviourMode mode;
    };
    const Case cases[] = {{"Idle", true, Engine::AiBehaviourMode::Idle},
                          {"Patrol", true, Engine::AiBehaviourMode::Patrol},
                          {"Aggressive", true, Engine::AiBehaviourMode::Chase},
                          {"NoSuchBehaviour", false, {}},
                          {"../scenes/Setup", false, {}},
                          {"", false, {}}};
    for (const Case& c : cases) {
        auto behaviour = Engine::AiBehaviour::Get(c.key);
        EXPECT_EQ(behaviour != nullptr, c.found) << c.key;
        if (behaviour) {
            EXPECT_EQ(behaviour->mode, c.mode) << c.key;
            EXPECT_EQ(behaviour->key, c.key);
        }
    }
    Character ai = Gunner();
    EXPECT_TRUE(ai.brain->ChangeBehaviour(std::string("Aggressive")));
    EXPECT_FALSE(ai.brain->ChangeBehaviour(std::string("NoSuchBehaviour")));
    EXPECT_EQ(ai.brain->currentBehaviour()->key, "Aggressive") << "a failed change keeps the behaviour";
}

}  // namespace
