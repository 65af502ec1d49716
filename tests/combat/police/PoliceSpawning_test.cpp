/*
 * Tests how the police manager turns a star count into spawned units, gives them a target, and
 * drops them when they die or the stars are cleared. The fixture swaps the template resolver for
 * one that builds small units in memory, and Network lays out the way points where they may
 * appear. A typical test makes a manager from Levels, sets the stars, then calls SpawnPass by
 * hand, so that the number of passes is exact and does not depend on time. Tests that loop over
 * cases destroy their units and manager and clear the stars before the next case.
 */
#include <gtest/gtest.h>

#include "combat/police/PoliceCommands.h"
#include "engine/ai/AiCharacterController.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "tests/combat/police/PoliceFixture.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/world/navigation/NavigationFixture.h"

using Engine::Vector3;
using Keltra::Police::SpawnedPoliceUnit;
using namespace PoliceTest;

// A unit that only counts what it is given, to stand as the police unit of the spawn tests.
class TestPoliceUnit : public Engine::Behaviour, public PlayerTest::FakeUnit {
public:
    const char* TypeName() const override { return "TestPoliceUnit"; }
    static void Reflect(Engine::Reflector<TestPoliceUnit>&) {}
    Engine::Transform* GetShootingTarget() const override { return transform(); }
};
// Registers the component under the name that the templates below give as "type", so they can
// create it from data.
TOLVARAN_COMPONENT(TestPoliceUnit, "TestPoliceUnit");

namespace {

// The character at the origin of cell (0, 0), a "Pedestrian" network with one way point in that cell, and
// three templates: "Officer" (a unit and an AI controller), "NoAi" (a unit only), "NoUnit" (a controller
// only).
class PoliceSpawningTest : public PoliceTest::PoliceTest {
protected:
    void SetUp() override {
        PoliceTest::SetUp();
        // Keys other than the four handled here still load from the content folder. "Missing"
        // yields a null template, to exercise a prefab that cannot be found.
        Engine::Templates::SetResolver([](const std::string& key) -> std::shared_ptr<Engine::Template> {
            if (key == "Missing") return nullptr;
            if (key != "Officer" && key != "NoAi" && key != "NoUnit")
                return Engine::Template::LoadFile(Engine::ContentPath("templates/" + key + ".json"));
            Engine::Json components = Engine::Json::array();
            if (key != "NoAi") components.push_back({{"type", "AiCharacterController"}});
            if (key != "NoUnit") components.push_back({{"type", "TestPoliceUnit"}});
            return Engine::Template::FromJson({{"name", key}, {"components", components}});
        });
        character = Spawn();
        // Puts the player in cell (0, 0), the cell whose way points the tests fill.
        Player::SetLastLocationFragment({0, 0});
    }
    void TearDown() override {
        Engine::Templates::SetResolver(nullptr);
        PoliceTest::TearDown();
    }

    // The "Pedestrian" network: a single way point `at`, or none in the player's cell.
    void Network(std::vector<Vector3> points) {
        // The old manager goes at once, not at the end of the frame, so two networks never exist
        // side by side when a test calls this in a loop.
        if (Engine::GameObject* old = Engine::GameObject::Find("NavigationManager")) {
            Engine::Object::DestroyImmediate(old);
        }
        std::vector<NavigationTesting::Waypoint> waypoints;
        uint32_t index = 1;
        for (const Vector3& p : points) waypoints.push_back({"Pedestrian", index++, p, {}});
        // A way point of another network in the cell must not be taken.
        waypoints.push_back({"Roads", 1, {25, 0, 0}, {}});
        // The "Roads" point is 25 from the origin, a distance that would be accepted, so taking it
        // by mistake would show up as a wrong spawn position.
        NavigationTesting::MakeManager(waypoints);
    }

    // Each row becomes one difficulty, in order: the first serves 1 star, the second 2 stars, and
    // the last also serves higher counts. A null prefab gives an empty prefab list, not a null
    // entry.
    static Engine::Json Levels(std::initializer_list<std::pair<int, const char*>> rows) {
        Engine::Json levels = Engine::Json::array();
        for (const auto& [units, prefab] : rows) {
            Engine::Json prefabs = Engine::Json::array();
            if (prefab) prefabs.push_back(prefab);
            levels.push_back({{"maxUnits", units}, {"possibleUnitPrefabs", prefabs}});
        }
        return levels;
    }

    // Null means either that the controller is gone or that it has no target.
    static Engine::Transform* TargetOf(const SpawnedPoliceUnit& unit) {
        Engine::AiCharacterController* ai = unit.aiRef.Get();
        return ai ? ai->currentTarget() : nullptr;
    }
    // Objects already marked for destruction are not counted, even though the world still lists
    // them.
    static int Live(const char* name) {
        int n = 0;
        Engine::World::Current().ForEachObject([&](Engine::Object* o) {
            auto* go = dynamic_cast<Engine::GameObject*>(o);
            n += go && go->name == name && !go->IsDestroyPending();
        });
        return n;
    }

    PlayerCharacter* character = nullptr;
};

}  // namespace

TEST_F(PoliceSpawningTest, TheStarCountPicksTheDifficultyAndEachPassSpawnsAtMostOne) {
    Network({{30, 0, 0}});
    struct Case {
        int stars;
        int passes;
        int units;
    };
    // Entry 1: one officer; entry 2 (2 stars and every count above): three.
    const Case cases[] = {{1, 3, 1}, {2, 1, 1}, {2, 2, 2}, {4, 1, 1}, {4, 5, 3}, {5, 4, 3}};
    // The size is the smaller of the passes and the entry's maxUnits: 4 stars with 5 passes use
    // the second entry and stop at 3, while 4 stars with 1 pass give 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars, " + std::to_string(c.passes) + " passes");
        PoliceManager* police = MakeManager(Levels({{1, "Officer"}, {3, "Officer"}}));
        SetStars(c.stars);
        for (int i = 0; i < c.passes; ++i) police->SpawnPass();
        EXPECT_EQ(police->currentlySpawnedPoliceUnits.size(), static_cast<size_t>(c.units));
        for (const SpawnedPoliceUnit& unit : police->currentlySpawnedPoliceUnits) {
            ASSERT_TRUE(unit.gameObjectRef);
            EXPECT_EQ(unit.gameObjectRef->transform()->position(), Vector3(30, 0, 0));
            EXPECT_EQ(unit.gameObjectRef->transform()->rotation(), Engine::Quaternion::identity());
        }
        for (const SpawnedPoliceUnit& unit : police->currentlySpawnedPoliceUnits)
            Engine::Object::Destroy(unit.gameObjectRef.Get());
        // The frame at the end lets the pending destroys finish, so the next case starts with no
        // units, no old manager and zero stars.
        Engine::Object::Destroy(police->gameObject());
        Raise(PoliceEvent::ClearStars);
        Frames(1);
    }
}

TEST_F(PoliceSpawningTest, TheRoutinePassesEveryTenthOfASecond) {
    Network({{30, 0, 0}});
    PoliceManager* police = MakeManager(Levels({{5, "Officer"}}));
    SetStars(1);
    Frames(1);
    RunSeconds(0.55);
    // Five or six passes in 0.55 s, one unit each.
    EXPECT_GE(police->currentlySpawnedPoliceUnits.size(), 5u);
    // Another second is time for about ten more passes, yet the count stays at maxUnits, 5.
    RunSeconds(1);
    EXPECT_EQ(police->currentlySpawnedPoliceUnits.size(), 5u);
}

TEST_F(PoliceSpawningTest, TheCandidateMustLieBetweenTheSpawnDistances) {
    struct Case {
        std::vector<Vector3> points;  // the cell's "Pedestrian" way points
        Vector3 player;
        bool spawns;
        Vector3 at;
    };
    // Distance runs from the player to the candidate. 15 is too near and 65 too far, while 20 and
    // 30 pass, so the near limit lies above 15 and no higher than 20. The fallback to the origin
    // is refused with the player standing on it, at distance 0, and accepted with the player 30
    // away.
    const Case cases[] = {
        {{{15, 0, 0}}, {0, 0, 0}, false, {}},
        {{{30, 0, 0}}, {0, 0, 0}, true, {30, 0, 0}},
        {{{0, 0, 45}}, {0, 0, -20}, false, {}},  // 65 away
        {{{20, 0, 0}}, {0, 0, 0}, true, {20, 0, 0}},
        // No way point in the cell: the world origin goes through the same test.
        {{{500, 0, 0}}, {0, 0, 0}, false, {}},
        {{{500, 0, 0}}, {30, 0, 0}, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Reads the first point, so a case must list at least one; those without a way point in
        // the cell use one at 500 instead.
        SCOPED_TRACE(::testing::PrintToString(c.points.front().x) + " / " +
                     ::testing::PrintToString(c.player.z));
        Network(c.points);
        character->transform()->SetPosition(c.player);
        PoliceManager* police = MakeManager(Levels({{1, "Officer"}}));
        SetStars(1);
        // Calls the spawn step directly to get its result: the new object, or null when the
        // candidate is refused.
        Engine::GameObject* made = police->SpawnUnitFromDifficultyLevel(police->difficulties[0]);
        ASSERT_EQ(made != nullptr, c.spawns);
        ASSERT_EQ(police->currentlySpawnedPoliceUnits.size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(made->transform()->position(), c.at);
            EXPECT_EQ(TargetOf(police->currentlySpawnedPoliceUnits[0]), character->transform());
            Engine::Object::Destroy(made);
        }
        Engine::Object::Destroy(police->gameObject());
        Raise(PoliceEvent::ClearStars);
        Frames(1);
    }
}

TEST_F(PoliceSpawningTest, TemplatesWithoutAUnitOrAControllerAreDestroyedAndNothingIsKept) {
    Network({{30, 0, 0}});
    struct Case {
        const char* prefab;  // null: an empty list
        const char* leftover;
    };
    // The first two templates do create an object, which must be gone again afterwards. The last
    // two never create one, so there is no name to count.
    const Case cases[] = {{"NoAi", "NoAi"}, {"NoUnit", "NoUnit"}, {"Missing", nullptr}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab ? c.prefab : "(empty)");
        PoliceManager* police = MakeManager(Levels({{3, c.prefab}}));
        SetStars(1);
        police->SpawnPass();
        EXPECT_TRUE(police->currentlySpawnedPoliceUnits.empty());
        Frames(1);
        if (c.leftover) {
            EXPECT_EQ(Live(c.leftover), 0);
        }
        Engine::Object::Destroy(police->gameObject());
        Raise(PoliceEvent::ClearStars);
        Frames(1);
    }
}

TEST_F(PoliceSpawningTest, NothingSpawnsWithoutADifficultyOrACharacter) {
    Network({{30, 0, 0}});
    // With no difficulties, 3 stars have no entry to use, and the passes must cope with the empty
    // list.
    PoliceManager* none = MakeManager();
    SetStars(3);
    for (int i = 0; i < 3; ++i) none->SpawnPass();
    EXPECT_TRUE(none->currentlySpawnedPoliceUnits.empty());
    Engine::Object::Destroy(none->gameObject());
    Frames(1);

    PoliceManager* police = MakeManager(Levels({{3, "Officer"}}));
    SetStars(3);
    // The same manager fails without a character and spawns once it is back, so the character
    // alone makes the difference.
    Player::CharacterUnSet();
    police->SpawnPass();
    EXPECT_TRUE(police->currentlySpawnedPoliceUnits.empty());
    Player::CharacterSet();
    police->SpawnPass();
    EXPECT_EQ(police->currentlySpawnedPoliceUnits.size(), 1u);
}

TEST_F(PoliceSpawningTest, UnitsFollowThePlayerIntoAndOutOfAVehicle) {
    Network({{30, 0, 0}});
    PoliceManager* police = MakeManager(Levels({{2, "Officer"}}));
    SetStars(1);
    police->SpawnPass();
    police->SpawnPass();
    ASSERT_EQ(police->currentlySpawnedPoliceUnits.size(), 2u);
    auto* car = GameflowTest::FakeControllable::Create<GameflowTest::FakeVehicle>("Car", false);

    struct Step {
        const char* event;
        bool characterSet;
        Engine::Transform* expected;
    };
    // The second entry into the car matters: it moves the targets off the character, so the last
    // step can tell keeping the car from falling back to the character.
    const Step steps[] = {
        {GameEvent::EnteredVehicle, true, car->transform()},
        {GameEvent::LeftVehicle, true, character->transform()},
        {GameEvent::EnteredVehicle, true, car->transform()},
        // Nobody to chase on foot: the units keep the car.
        {GameEvent::LeftVehicle, false, car->transform()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.event) + (s.characterSet ? "" : " without a character"));
        if (s.characterSet)
            Player::CharacterSet();
        else
            Player::CharacterUnSet();
        // Compares text, not pointers. Entering carries the vehicle as an IVehicle pointer, and
        // the cast makes the payload exactly that type; leaving carries nothing.
        if (std::string(s.event) == GameEvent::EnteredVehicle)
            EventSystem::CallEvent(s.event, EventArgs<Keltra::Vehicles::IVehicle*>(
                                                static_cast<Keltra::Vehicles::IVehicle*>(car)));
        else
            Raise(s.event);
        for (const SpawnedPoliceUnit& unit : police->currentlySpawnedPoliceUnits)
            EXPECT_EQ(TargetOf(unit), s.expected);
    }
    // A record of another type, or no vehicle, changes nothing.
    EventSystem::CallEvent(GameEvent::EnteredVehicle, EventArgs<int>(1));
    EventSystem::CallEvent(GameEvent::EnteredVehicle, EventArgs<Keltra::Vehicles::IVehicle*>(nullptr));
    for (const SpawnedPoliceUnit& unit : police->currentlySpawnedPoliceUnits)
        EXPECT_EQ(TargetOf(unit), car->transform());

    // A unit spawned while the player drives chases the car.
    Player::CharacterSet();
    // Set directly, without an event, so the car is already the player's vehicle when the new unit
    // spawns. The character had to be set again first, because no pass spawns without one.
    Player::currentVehicle = static_cast<Keltra::Vehicles::IVehicle*>(car);
    Player::isInVehicle = true;
    Engine::Object::Destroy(police->currentlySpawnedPoliceUnits[0].gameObjectRef.Get());
    Frames(1);
    police->SpawnPass();
    ASSERT_EQ(police->currentlySpawnedPoliceUnits.size(), 2u);
    // The destroyed entry was dropped and the survivor moved to index 0, so index 1 is the
    // replacement.
    EXPECT_EQ(TargetOf(police->currentlySpawnedPoliceUnits[1]), car->transform());
}

TEST_F(PoliceSpawningTest, AKilledUnitIsForgottenAndReplacedByALaterPass) {
    Network({{30, 0, 0}});
    PoliceManager* police = MakeManager(Levels({{2, "Officer"}}));
    SetStars(1);
    police->SpawnPass();
    police->SpawnPass();
    ASSERT_EQ(police->currentlySpawnedPoliceUnits.size(), 2u);
    Keltra::Units::IUnit* first = police->currentlySpawnedPoliceUnits[0].unitRef.Get();
    // Copied out because the list entry disappears on the kill; the handle turns false if the
    // object is destroyed.
    Engine::Handle<Engine::GameObject> body = police->currentlySpawnedPoliceUnits[0].gameObjectRef;
    police->SpawnPass();
    EXPECT_EQ(police->currentlySpawnedPoliceUnits.size(), 2u);

    first->Kill("Player", "Bullet");
    // No frame has run since the kill, so the manager drops the unit during the call itself.
    ASSERT_EQ(police->currentlySpawnedPoliceUnits.size(), 1u);
    EXPECT_NE(police->currentlySpawnedPoliceUnits[0].unitRef.Get(), first);
    EXPECT_EQ(first->OnKilled().Count(), 0u);  // the manager no longer listens
    police->SpawnPass();
    EXPECT_EQ(police->currentlySpawnedPoliceUnits.size(), 2u);
    // The body is the unit's own business.
    Frames(1);
    EXPECT_TRUE(body);
}

TEST_F(PoliceSpawningTest, ClearingRemovesOneUnitPerFrameAndQueuesEachOnce) {
    Network({{30, 0, 0}});
    PoliceManager* police = MakeManager(Levels({{4, "Officer"}}));
    SetStars(1);
    for (int i = 0; i < 4; ++i) police->SpawnPass();
    ASSERT_EQ(police->currentlySpawnedPoliceUnits.size(), 4u);
    // One was destroyed by something else first: it is skipped.
    Engine::Object::Destroy(police->currentlySpawnedPoliceUnits[1].gameObjectRef.Get());
    Frames(1);

    Raise(PoliceEvent::ClearStars);
    // Many passes before the queue gets round to them: still one action per unit.
    for (int i = 0; i < 20; ++i) police->SpawnPass();
    int markerFrame = -1;
    Keltra::MainThreads::MainThreadQueue::Enqueue(
        [&markerFrame] { markerFrame = Engine::Time::frameCount(); });
    const int start = Engine::Time::frameCount();
    std::vector<int> officers;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        officers.push_back(Live("Officer"));
    }
    // Three units are alive at the start and the queue runs one action a frame: 2, 1, then 0 left,
    // and the marker runs in the fourth frame. A slot spent on the unit destroyed earlier, or on a
    // unit queued twice, would push the marker later.
    EXPECT_EQ(officers, (std::vector<int>{2, 1, 0, 0, 0}));
    EXPECT_TRUE(police->currentlySpawnedPoliceUnits.empty());
    // Three removals, then the action queued after them.
    EXPECT_EQ(markerFrame - start, 4);
}

TEST_F(PoliceSpawningTest, TheInfoListsTheLevelAndEveryUnitsTarget) {
    Network({{30, 0, 0}});
    PoliceManager* police = MakeManager(Levels({{2, "Officer"}}));
    SetStars(3);
    Raise(PoliceEvent::StopStarDecay);
    police->SpawnPass();
    police->SpawnPass();
    // Clears one target so that the listing shows both a named target and "(none)".
    police->currentlySpawnedPoliceUnits[1].aiRef->SetCurrentTarget(nullptr);
    // At 20 level a star, 3 stars read as 60.00, and each unit stands at the way point, 30 from
    // the player at the origin.
    EXPECT_EQ(Keltra::Police::PoliceCommands::Info(*police),
              (std::vector<std::string>{"level=60.00 stars=3 counting=yes decaying=no units=2",
                                        "unit=Officer distance=30.00 target=PlayerCharacter state=(none)",
                                        "unit=Officer distance=30.00 target=(none) state=(none)"}));
}
