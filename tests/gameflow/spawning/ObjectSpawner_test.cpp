/*
 * Checks the weighted draw of ObjectSpawner and the life of a spawner built from scene data. The
 * draw tests call the static sort and pick functions with seeded random numbers. The others
 * instantiate the spawner from JSON, run simulated time to just short of or past its delays, and
 * count the objects named "Prop". A lost object starts a timer whose attempt then goes through the
 * main-thread queue, so the fixture sets up that queue before a spawner exists.
 */
#include "gameflow/spawning/ObjectSpawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/logs/CommandConsole.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "gameflow/spawning/SpawnerObject.h"
#include "tests/support/TestRuntime.h"

using Keltra::Spawning::ObjectSpawner;
using Keltra::Spawning::PossibleSpawn;

namespace {

PossibleSpawn Entry(float chance, const std::string& key = "Prop") {
    PossibleSpawn s;
    s.objectTemplate.key = key;
    s.chance = chance;
    return s;
}

TEST(ObjectSpawnerPick, ChancesOneOneTwoPickQuarterQuarterHalf) {
    // C comes first despite the largest chance, so the sort has work to do. A and B tie at 1 and
    // are expected to keep their given order.
    std::vector<PossibleSpawn> spawns{Entry(2, "C"), Entry(1, "A"), Entry(1, "B")};
    ObjectSpawner::SortByChance(spawns);
    ASSERT_EQ(spawns[0].objectTemplate.key, "A");
    ASSERT_EQ(spawns[1].objectTemplate.key, "B");
    ASSERT_EQ(spawns[2].objectTemplate.key, "C");
    // A fixed seed makes the counts repeatable. The chances add up to 4, hence rolls from 0 to 4:
    // A and B get 1 of 4 each, 25 percent, and C gets 2 of 4, 50 percent.
    Engine::Random::InitState(5);
    int counts[3] = {0, 0, 0};
    constexpr int kPicks = 10000;
    for (int i = 0; i < kPicks; ++i) {
        const int index = ObjectSpawner::PickIndex(spawns, Engine::Random::Range(0.0f, 4.0f));
        // PickIndex answers -1 when nothing is picked, which would write outside counts.
        if (index >= 0) ++counts[index];
    }
    EXPECT_NEAR(counts[0] * 100.0 / kPicks, 25.0, 1.5);
    EXPECT_NEAR(counts[1] * 100.0 / kPicks, 25.0, 1.5);
    EXPECT_NEAR(counts[2] * 100.0 / kPicks, 50.0, 1.5);
    // Past the total nothing is picked; an empty list picks nothing.
    EXPECT_EQ(ObjectSpawner::PickIndex(spawns, 4.0f), -1);
    EXPECT_EQ(ObjectSpawner::PickIndex({}, 0.0f), -1);
}

// Forty chances 0.005 apart, shuffled: more than a sort handles by insertion, and closer than the old
// comparator's 0.01 tolerance, which was no strict weak ordering.
TEST(ObjectSpawnerPick, ManyCloseChancesSortAndPickInProportion) {
    std::vector<PossibleSpawn> spawns;
    // The chances run from 0.005 to 0.2 and add up to 0.005 * 820 = 4.1, so the expected shares go
    // from about 0.0012 to 0.049.
    float total = 0;
    for (int i = 0; i < 40; ++i) {
        spawns.push_back(Entry(0.005f * static_cast<float>(i + 1), std::to_string(i)));
        total += spawns.back().chance;
    }
    Engine::Random::InitState(11);
    // Slot i swaps with one of 0 to i. The integer Range must leave out its upper bound: the first
    // step passes 40, while the last index is 39.
    for (size_t i = spawns.size() - 1; i > 0; --i)
        std::swap(spawns[i], spawns[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(i) + 1))]);
    ObjectSpawner::SortByChance(spawns);
    // Keys hold the place before the shuffle, where chances were rising, so sorting must restore 0
    // to 39.
    for (size_t i = 0; i < spawns.size(); ++i) ASSERT_EQ(spawns[i].objectTemplate.key, std::to_string(i));

    std::vector<int> counts(spawns.size(), 0);
    constexpr int kPicks = 200000;
    for (int i = 0; i < kPicks; ++i) {
        const int index = ObjectSpawner::PickIndex(spawns, Engine::Random::Range(0.0f, total));
        if (index >= 0) ++counts[static_cast<size_t>(index)];
    }
    for (size_t i = 0; i < spawns.size(); ++i)
        EXPECT_NEAR(counts[i] / static_cast<double>(kPicks), spawns[i].chance / total, 0.0025) << i;
}

// A spawner from scene data at (10, 0, 0), turned 90 degrees, with a clearance volume around its place; its
// props are plain boxes named "Prop".
class ObjectSpawnerTest : public TestSupport::RuntimeTest {
protected:
    // The queue sits on a game object, so the base runtime has to be up before it is created.
    void SetUp() override {
        RuntimeTest::SetUp();
        Keltra::MainThreads::MainThreadQueue::Init();
        Engine::Templates::SetResolver([](const std::string& key) -> std::shared_ptr<Engine::Template> {
            // Both known keys build an object named "Prop", so CountProps counts either; an
            // unknown key resolves to no template.
            if (key != "Prop" && key != "OtherProp") return nullptr;
            return Engine::Template::FromJson(Engine::Json::parse(R"({"name": "Prop"})"));
        });
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        Engine::Templates::SetResolver(nullptr);
    }

    // The world owns the returned component, so the pointer dangles once the spawner is destroyed.
    // The extra text is pasted into the component's JSON after possibleSpawns and must begin with
    // a comma. The clearance box spans x 9 to 11, y 0 to 2 and z -1 to 1.
    ObjectSpawner* MakeSpawner(bool respawn = true, const std::string& extra = "") {
        const std::string json = R"({"name": "Spawner", "position": [10, 0, 0], "rotation": [0, 90, 0],
            "components": [{"type": "ObjectSpawner", "clearanceTrigger": "Spawner/Clearance",
              "respawnWhenDestroyed": )" +
                                 std::string(respawn ? "true" : "false") +
                                 R"(, "respawnTime": 3, "possibleSpawns": [
                {"objectTemplate": "Prop", "chance": 1, "positionOffset": [0, 1, 2], "rotationOffset": [0, 30, 0]}
              ])" + extra + R"(}],
            "children": [{"name": "Clearance", "position": [0, 1, 0], "components": [
              {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "TriggerCollider"}]}]})";
        Engine::GameObject* go = Engine::Instantiate(*Engine::Template::FromJson(Engine::Json::parse(json)));
        return go->GetComponent<ObjectSpawner>();
    }
    // An object waiting for destruction no longer counts, even if the world still lists it.
    static int CountProps() {
        int n = 0;
        Engine::World::Current().ForEachObject(
            [&](Engine::GameObject* g) { n += g->name == "Prop" && !g->IsDestroyPending(); });
        return n;
    }
    // A box resting inside the clearance volume.
    static Engine::GameObject* Obstacle() {
        Engine::GameObject* go = Engine::GameObject::Create("Obstacle");
        go->transform()->SetPosition({10, 1, 0});
        // Reaches 0.25 either side of the clearance box's centre. The body is kinematic so that
        // gravity cannot drop it out.
        go->AddComponent<Engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        go->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        return go;
    }
    // The fallback text tells a name the console does not know from a registered spawner that
    // reads "none".
    static std::string Value(const std::string& name) {
        std::string text;
        return Keltra::Commands::CommandConsole::ReadValue(name, text) ? text : "(unregistered)";
    }
};

TEST_F(ObjectSpawnerTest, FirstSpawnComesHalfASecondInAtTheOffsetPose) {
    ObjectSpawner* spawner = MakeSpawner(false);
    EXPECT_FLOAT_EQ(spawner->totalChances, 1.0f);  // left out of the data: the sum of the chances
    RunSeconds(0.45);
    EXPECT_EQ(CountProps(), 0);
    EXPECT_EQ(Value("spawner.Spawner"), "none");
    RunSeconds(0.1);
    ASSERT_EQ(CountProps(), 1);
    Engine::GameObject* prop = spawner->spawnedObject.Get();
    ASSERT_NE(prop, nullptr);
    // The offset (0, 1, 2) is added along world axes, giving (10, 1, 2) although the spawner is
    // turned 90 degrees. The rotations do combine: 90 + 30 = 120.
    const Engine::Vector3 p = prop->transform()->position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 1, 1e-4);
    EXPECT_NEAR(p.z, 2, 1e-4);
    EXPECT_NEAR(prop->transform()->eulerAngles().y, 120, 1e-3);
    EXPECT_EQ(Value("spawner.Spawner"), "Prop");
    // Not respawning: no link back to the spawner.
    EXPECT_EQ(prop->GetComponent<Keltra::Spawning::SpawnerObject>(), nullptr);
}

TEST_F(ObjectSpawnerTest, StoredTotalChancesIsKept) {
    ObjectSpawner* spawner = MakeSpawner(false, R"(, "totalChances": 2.5)");
    EXPECT_FLOAT_EQ(spawner->totalChances, 2.5f);
}

TEST_F(ObjectSpawnerTest, ADestroyedObjectIsReplacedRespawnTimeLater) {
    ObjectSpawner* spawner = MakeSpawner();
    RunSeconds(0.6);
    ASSERT_EQ(CountProps(), 1);
    Engine::Object::Destroy(spawner->spawnedObject.Get());
    Frames(1);
    EXPECT_EQ(CountProps(), 0);
    EXPECT_EQ(Value("spawner.Spawner"), "none");
    // With a respawn time of 3 seconds, 2.9 is still too early and the further 0.2 goes past it.
    RunSeconds(2.9);
    EXPECT_EQ(CountProps(), 0);
    RunSeconds(0.2);
    EXPECT_EQ(CountProps(), 1);
    EXPECT_EQ(Value("spawner.Spawner"), "Prop");
    // And again: the one-shot timer starts afresh for every loss.
    Engine::Object::Destroy(spawner->spawnedObject.Get());
    RunSeconds(2.9);
    EXPECT_EQ(CountProps(), 0);
    RunSeconds(0.2);
    EXPECT_EQ(CountProps(), 1);
}

TEST_F(ObjectSpawnerTest, AnObstructedRespawnLeavesThePlaceEmptyForGood) {
    ObjectSpawner* spawner = MakeSpawner();
    RunSeconds(0.6);
    Engine::Object::Destroy(spawner->spawnedObject.Get());
    Engine::GameObject* obstacle = Obstacle();
    Frames(2);
    EXPECT_TRUE(spawner->isObstructed);
    // Runs past the respawn time with the obstacle still there, so the one attempt is used up.
    RunSeconds(3.2);
    EXPECT_EQ(CountProps(), 0);
    Engine::Object::Destroy(obstacle);
    Frames(3);
    EXPECT_FALSE(spawner->isObstructed);
    // Longer than a whole respawn time, so a retry or a restarted timer would show up here.
    RunSeconds(4);
    EXPECT_EQ(CountProps(), 0);
}

// At distance 2 the object goes with its spawner, at 10 it stays; the limit between them is not
// pinned down here.
TEST_F(ObjectSpawnerTest, DestroyingTheSpawnerTakesItsObjectOnlyWhenNear) {
    struct Case {
        float distance;
        bool destroyed;
    };
    for (const Case c : {Case{2, true}, Case{10, false}}) {
        ObjectSpawner* spawner = MakeSpawner();
        RunSeconds(0.6);
        // A handle turns false once its object is destroyed, so it can be tested after the frame
        // where a raw pointer would dangle.
        Engine::Handle<Engine::GameObject> prop = spawner->spawnedObject;
        ASSERT_TRUE(prop);
        prop->transform()->SetPosition({10 + c.distance, 0, 0});
        Engine::Object::Destroy(spawner->gameObject());
        Frames(1);
        EXPECT_EQ(!prop, c.destroyed) << c.distance;
        EXPECT_EQ(Value("spawner.Spawner"), "(unregistered)");
        // The spawner is gone: an object left standing brings nothing back when it goes.
        if (prop) Engine::Object::Destroy(prop.Get());
        RunSeconds(3.5);
        EXPECT_EQ(CountProps(), 0) << c.distance;
    }
}

TEST_F(ObjectSpawnerTest, AQueuedAttemptForADestroyedSpawnerDoesNothing) {
    ObjectSpawner* spawner = MakeSpawner();
    RunSeconds(0.6);
    Engine::Object::Destroy(spawner->spawnedObject.Get());
    // Hold the main-thread queue so the timer's attempt waits in it.
    Engine::GameObject* queueHost = Keltra::MainThreads::MainThreadQueue::Instance()->gameObject();
    queueHost->SetActive(false);
    // The 3-second timer runs out in this stretch, but its attempt stays queued while the queue's
    // host is inactive.
    RunSeconds(3.5);
    EXPECT_EQ(CountProps(), 0);
    Engine::Object::Destroy(spawner->gameObject());
    Frames(1);
    // The queue drains now, with the attempt's spawner already gone.
    queueHost->SetActive(true);
    Frames(5);
    EXPECT_EQ(CountProps(), 0);
}

// A scene unload destroys the spawner and its object in one frame, in either order, maybe with a respawn
// pending.
TEST_F(ObjectSpawnerTest, SpawnerAndObjectGoingTogetherLeaveNothingBehind) {
    for (const bool objectFirst : {true, false}) {
        for (const bool respawnPending : {false, true}) {
            ObjectSpawner* spawner = MakeSpawner();
            RunSeconds(0.6);
            Engine::GameObject* prop = spawner->spawnedObject.Get();
            ASSERT_NE(prop, nullptr);
            // Here the object goes a frame ahead, so its loss is noticed and the timer is running
            // when the spawner is destroyed.
            if (respawnPending) {
                Engine::Object::Destroy(prop);
                Frames(1);
                Engine::Object::Destroy(spawner->gameObject());
            } else if (objectFirst) {
                Engine::Object::Destroy(prop);
                Engine::Object::Destroy(spawner->gameObject());
            } else {
                Engine::Object::Destroy(spawner->gameObject());
                Engine::Object::Destroy(prop);
            }
            Frames(1);
            RunSeconds(4);
            EXPECT_EQ(CountProps(), 0) << objectFirst << respawnPending;
        }
    }
}

}  // namespace
