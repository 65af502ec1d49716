/*
 * Checks the two kinds of place a player can arrive at, both kept in static registries that
 * components join on waking and leave on destruction. Spawn points form a list of world positions
 * in which duplicates are allowed, while entry points are looked up by scene name and the first
 * one holds the name. Objects are built from JSON so their position is set before they wake, and a
 * frame runs after Destroy before the registry is read.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/Template.h"
#include "gameflow/spawning/GameSceneEntryPoint.h"
#include "gameflow/spawning/PlayerSpawnPoint.h"
#include "tests/support/TestRuntime.h"

using Keltra::Spawning::GameSceneEntryPoint;
using Keltra::Spawning::PlayerSpawnPoint;

namespace {

class SpawnPointTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override { RuntimeTest::SetUp(); }
    void TearDown() override { RuntimeTest::TearDown(); }
    // Built from data, as in a scene: the position is in place when the point wakes.
    static Engine::GameObject* FromData(const std::string& json) {
        auto t = Engine::Template::FromJson(Engine::Json::parse(json));
        return Engine::Instantiate(*t);
    }
    static const std::vector<Engine::Vector3>& Points() {
        return PlayerSpawnPoint::GetAvailableSpawnPoints();
    }
};

TEST_F(SpawnPointTest, PointsAddTheirWorldPositionAndTakeOneEntryOutWhenDestroyed) {
    Engine::GameObject* group = FromData(R"({"name": "Spawns", "position": [100, 0, 0], "children": [
        {"name": "A", "position": [1, 0, 2], "components": [{"type": "PlayerSpawnPoint"}]},
        {"name": "B", "position": [1, 0, 2], "components": [{"type": "PlayerSpawnPoint"}]},
        {"name": "C", "position": [-5, 1, 0], "components": [{"type": "PlayerSpawnPoint"}]}]})");
    ASSERT_EQ(Points().size(), 3u);
    // Entries are world positions in child order: the group's x of 100 plus the local 1 gives 101,
    // and 100 - 5 gives 95 for C.
    EXPECT_EQ(Points()[0], (Engine::Vector3{101, 0, 2}));
    EXPECT_EQ(Points()[2], (Engine::Vector3{95, 1, 0}));

    // Two points at one place: destroying one leaves the other's entry.
    Engine::Object::Destroy(group->transform()->GetChild(0)->gameObject());
    Frames(1);
    ASSERT_EQ(Points().size(), 2u);
    EXPECT_EQ(Points()[0], (Engine::Vector3{101, 0, 2}));

    // A point moved after it was placed still takes its own entry out.
    Engine::GameObject* c = group->transform()->GetChild(1)->gameObject();
    c->transform()->SetPosition({0, 50, 0});
    Engine::Object::Destroy(c);
    Frames(1);
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_EQ(Points()[0], (Engine::Vector3{101, 0, 2}));

    // B goes along with its parent, which empties the list.
    Engine::Object::Destroy(group);
    Frames(1);
    EXPECT_TRUE(Points().empty());
}

TEST_F(SpawnPointTest, EntryPointsAreFoundByNameAndForgottenWhenDestroyed) {
    Engine::GameObject* entry = FromData(R"({"name": "FromCity", "position": [3, 0, -7],
        "components": [{"type": "GameSceneEntryPoint", "gameSceneName": "NewCity"}]})");
    // The odd starting value shows that a hit overwrites it. A miss writes too: it returns false
    // and resets the position to zero.
    Engine::Vector3 at{9, 9, 9};
    EXPECT_TRUE(GameSceneEntryPoint::GetEntryPoint("NewCity", at));
    EXPECT_EQ(at, (Engine::Vector3{3, 0, -7}));
    EXPECT_FALSE(GameSceneEntryPoint::GetEntryPoint("Arena", at));
    EXPECT_EQ(at, Engine::Vector3::zero());

    Engine::Object::Destroy(entry);
    Frames(1);
    EXPECT_FALSE(GameSceneEntryPoint::GetEntryPoint("NewCity", at));
}

TEST_F(SpawnPointTest, ASecondEntryPointOfOneNameIsReportedAndLeavesTheFirstInPlace) {
    FromData(R"({"name": "First", "position": [1, 0, 0],
        "components": [{"type": "GameSceneEntryPoint", "gameSceneName": "Arena"}]})");
    // Declared outside the capture's scope because the duplicate is destroyed further down, after
    // log capture has ended.
    Engine::GameObject* second = nullptr;
    {
        Engine::ScopedLogCapture capture;
        second = FromData(R"({"name": "Second", "position": [2, 0, 0],
            "components": [{"type": "GameSceneEntryPoint", "gameSceneName": "Arena"}]})");
        EXPECT_TRUE(capture.Contains("a second entry point for 'Arena' on Second is ignored"));
    }
    Engine::Vector3 at;
    // x tells the two apart: 1 is the first entry point, 2 would be the duplicate.
    ASSERT_TRUE(GameSceneEntryPoint::GetEntryPoint("Arena", at));
    EXPECT_EQ(at.x, 1);
    // The duplicate going away does not take the first one's name with it.
    Engine::Object::Destroy(second);
    Frames(1);
    ASSERT_TRUE(GameSceneEntryPoint::GetEntryPoint("Arena", at));
    EXPECT_EQ(at.x, 1);
}

}  // namespace
