/*
 * Checks how pedestrian and car populations grow, shrink and stay inside their limits, first
 * through the plain PopulationRules calculations and then through live managers in a simulated
 * street. The scene tests place a character, waypoints and map cells, create managers from JSON
 * templates, and raise GameLoadFinished to start the spawning loops. After that, time is advanced
 * in ticks and the static counts and spawned lists are read. Targets, stops and resumes mostly
 * reach the managers as events, so the events' payload types matter as much as their values. The
 * managers keep static state, so a test that needs a new one first has to let the old one go.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/OtherGameEvents.h"
#include "tests/vehicles/pedestrians/PedestrianFixture.h"
#include "tests/world/navigation/NavigationFixture.h"
#include "vehicles/pedestrians/PedestrianManager.h"
#include "vehicles/traffic/CarManager.h"
#include "vehicles/traffic/PopulationRules.h"
#include "world/map/MapFragment.h"
#include "world/map/MapManager.h"

namespace {

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Pedestrians::PedestrianManager;
using Keltra::Vehicles::CarManager;
using Keltra::Vehicles::PopulationRules;

// The rows agree with scaling by 1 + 0.9 × level and rounding up: 25 at -0.3 gives 18.25, hence
// 19, and 25 at -1 gives 2.5, hence 3. Even the lowest level here therefore keeps a tenth of the
// population.
TEST(PopulationRulesTest, EffectiveTargetFollowsTheCurrentTargetAndNeverGoesNegative) {
    struct Case {
        int64_t target;
        float level;
        int64_t expected;
    };
    const Case cases[] = {
        {10, -0.5f, 6}, {25, -0.3f, 19}, {60, -0.5f, 33}, {60, 0.0f, 60},
        {25, -1.0f, 3}, {-5, 0.0f, 0},   {-5, -0.5f, 0},  {0, -0.5f, 0},
    };
    // The failure message carries both inputs because all the rows share one assertion.
    for (const Case& c : cases)
        EXPECT_EQ(PopulationRules::EffectiveTarget(c.target, c.level), c.expected)
            << c.target << " at " << c.level;
}

// A street scene: the car fixture's ground and possession, a seeded generator, map cells -1..1 that stream
// around the player's character, and a small "Pedestrian" and "Roads" network.
class PopulationTest : public PedestrianTest::PedestrianFixture {
protected:
    void SetUp() override {
        PedestrianFixture::SetUp();
        // Seeding comes after the base set-up, so each test starts from the same random state
        // whatever the base has drawn before.
        Engine::Random::InitState(9);
    }

    // Waypoints on both networks, one every 10 units along +X from 40 to 180, linked in a line.
    static void Networks() {
        std::vector<NavigationTesting::Waypoint> points;
        for (const char* network : {"Pedestrian", "Roads"})
            for (uint32_t i = 0; i < 15; ++i) {
                // Indices restart at 0 on each network and the links use those indices. With the
                // character at the origin, the points at 40 to 60 and 160 to 180 lie outside a 70
                // to 150 ring, so a range check that fails has wrong points to pick.
                NavigationTesting::Waypoint w{
                    network, i, {40.0f + 10.0f * static_cast<float>(i), 0.05f, 0}, {}};
                // The two ends have a single neighbour: point 0 links only to 1 and point 14 only
                // to 13.
                if (i > 0) w.links.push_back(i - 1);
                if (i < 14) w.links.push_back(i + 1);
                points.push_back(w);
            }
        NavigationTesting::MakeManager(points);
    }

    // Empty cells -1..2 x -1..1 streamed around the character; true once the character's cell is in.
    bool StreamCells() {
        for (int x = -1; x <= 2; ++x)
            for (int y = -1; y <= 1; ++y) {
                Engine::GameObject* go =
                    Engine::GameObject::Create("Cell_" + std::to_string(x) + "_" + std::to_string(y));
                go->transform()->SetPosition({x * MapManager::kCellSize, 0, y * MapManager::kCellSize});
                // The object is placed and given its component while inactive, so activation finds
                // it already at its cell's position.
                go->SetActive(false);
                go->AddComponent<MapFragment>();
                go->SetActive(true);
            }
        Engine::GameObject* go = Engine::GameObject::Create("MapManager");
        go->SetActive(false);
        auto* manager = go->AddComponent<MapManager>();
        // Both fields are written before SetActive(true), so the manager already holds them when
        // it becomes active.
        manager->fragmentLoadRadius = 2;
        manager->loadOnStart = true;
        go->SetActive(true);
        return runtime->RunUntil([] { return MapManager::IsFragmentLoaded({1, 0}); }, 600);
    }

    // Going through a template means the target and prefab names arrive as they would from data.
    // Don't keep the returned pointer of a second manager: it removes itself while the first is
    // alive.
    PedestrianManager* Walkers(uint32_t target, const std::string& name = "Pedestrians") {
        Engine::Json root = {{"name", name},
                             {"components",
                              {{{"type", "PedestrianManager"},
                                {"targetPedestrianCount", target},
                                {"pedestrianPrefabArray", {"Pedestrian1", "Pedestrian2", "Pedestrian3"}}}}}};
        return Engine::Instantiate(*Engine::Template::FromJson(root))->GetComponent<PedestrianManager>();
    }
    CarManager* Traffic(int target, const std::string& name = "Traffic") {
        Engine::Json root = {{"name", name},
                             {"components",
                              {{{"type", "CarManager"},
                                {"targetCarCount", target},
                                {"carPrefabArray", {"Sedan", "Hatchback", "Van"}}}}}};
        return Engine::Instantiate(*Engine::Template::FromJson(root))->GetComponent<CarManager>();
    }
    // The character at the origin, the networks and the streamed cells.
    PlayerCharacter* Street() {
        PlayerCharacter* character = SpawnCharacter({0, 0.05f, 0});
        Networks();
        // A failed stream is reported here but doesn't end the test, since a fatal ASSERT can't be
        // used in a function that returns a value.
        EXPECT_TRUE(StreamCells());
        return character;
    }
    // Runs ticks of 0.05 s (and a frame more, so deferred destroys are done).
    void Ticks(int n) { RunSeconds(0.05 * n + 0.02); }
};

// GameLoadFinished is never raised here, so the numbers come from the events and direct calls
// alone. Level -0.5 must persist across target changes: 60 becomes 33, and then 10 becomes 6.
TEST_F(PopulationTest, TheEffectiveTargetUsesTheLevelOnTheCurrentTarget) {
    PedestrianManager* manager = Walkers(60);
    manager->OnPerformanceLevel(-0.5f);
    EXPECT_EQ(PedestrianManager::EffectiveTarget(), 33);
    // Lowered after the level changed: still scaled, never negative.
    EventSystem::CallEvent(OtherGameEvents::PedestrianSetTargetCount, EventArgs<int>(10));
    EXPECT_EQ(PedestrianManager::EffectiveTarget(), 6);
    EventSystem::CallEvent(OtherGameEvents::PedestrianSetTargetCount, EventArgs<int>(-5));
    // The stored count is unsigned, so -5 has to be clamped before it is stored; a plain
    // conversion to 32 bits would give 4294967291.
    EXPECT_EQ(manager->targetPedestrianCount, 0u);
    EXPECT_EQ(PedestrianManager::EffectiveTarget(), 0);
    manager->ManageAmount();  // nothing to remove from an empty list
    EXPECT_EQ(PedestrianManager::Count(), 0);
    // A payload of another type is ignored.
    EventSystem::CallEvent(OtherGameEvents::PedestrianSetTargetCount, EventArgs<float>(7.0f));
    EventSystem::CallEvent(OtherGameEvents::VehicleSetTargetCount, EventArgs<std::string>("7"));
    // The 0 left by the earlier -5 is the reference value, so a float 7 accepted as a target would
    // show up here.
    EXPECT_EQ(manager->targetPedestrianCount, 0u);
}

TEST_F(PopulationTest, SpawnRingIncludesBothEnds) {
    // The offsets are added to the position read back from the character, not to the requested
    // spawn point, so each x is the distance from where it really stands.
    const Engine::Vector3 from = SpawnCharacter({0, 0.05f, 0})->transform()->position();
    struct Case {
        float x;
        bool accepted;
    };
    for (const Case c : {Case{69.99f, false}, Case{70.0f, true}, Case{150.0f, true}, Case{150.01f, false}})
        EXPECT_EQ(PopulationRules::IsSpawnInRange(from + Engine::Vector3{c.x, 0, 0}, 70, 150), c.accepted)
            << c.x;
}

// The point would lie inside a 70 to 150 ring around the origin, so the missing character is what
// makes the answer false.
TEST_F(PopulationTest, WithoutACharacterNothingIsInRange) {
    EXPECT_FALSE(PopulationRules::IsSpawnInRange({100, 0, 0}, 70, 150));
}

TEST_F(PopulationTest, OnlyUnitsBlockASpawnPoint) {
    Engine::Collider* buffer[PopulationRules::kColliderSlots] = {};
    const Engine::Vector3 at{100, 0.5f, 0};
    // The ground's top is at y = 0 and the point is only 0.5 above it, so a reach of 1.5 also
    // meets the ground, which must not count as an obstacle.
    EXPECT_FALSE(PopulationRules::IsObstructed(at, 1.5f, buffer, PopulationRules::kColliderSlots));
    // A static wall there does not block.
    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    wall->transform()->SetPosition(at);
    wall->AddComponent<Engine::BoxCollider>()->SetSize({1, 3, 1});
    Frames(2);
    EXPECT_FALSE(PopulationRules::IsObstructed(at, 1.5f, buffer, PopulationRules::kColliderSlots));
    // A unit's trigger volume alone does not block.
    Engine::GameObject* reach = Engine::GameObject::Create("Reach");
    // The parent walker stands 6 units away, beyond the 1.5 reach, which leaves the trigger as its
    // only part at the point.
    reach->transform()->SetParent(StandingWalker({100, 0.05f, 6}, "Far")->transform());
    reach->transform()->SetPosition(at);
    auto* trigger = reach->AddComponent<Engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    Frames(2);
    EXPECT_FALSE(PopulationRules::IsObstructed(at, 1.5f, buffer, PopulationRules::kColliderSlots));
    // A walker 1.0 from the point does.
    StandingWalker({101, 0.05f, 0}, "Near");
    Frames(2);
    EXPECT_TRUE(PopulationRules::IsObstructed(at, 1.5f, buffer, PopulationRules::kColliderSlots));
}

TEST_F(PopulationTest, FillsOneAtATimeToTheScaledTargetAndFollowsTheLevel) {
    Street();
    PedestrianManager* manager = Walkers(10);
    manager->OnPerformanceLevel(-0.5f);
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    int last = PedestrianManager::Count();
    // Comparing after every step catches a burst at the moment it happens; the final total alone
    // would look the same for a burst and a gradual fill.
    for (int i = 0; i < 60; ++i) {
        Ticks(1);
        EXPECT_LE(PedestrianManager::Count() - last, 1);
        last = PedestrianManager::Count();
    }
    // Six is the target of 10 scaled at level -0.5.
    EXPECT_EQ(PedestrianManager::Count(), 6);
    // The running loop picks up the higher target by itself; no second load event is raised.
    manager->OnPerformanceLevel(0.0f);
    Ticks(60);
    EXPECT_EQ(PedestrianManager::Count(), 10);
    // Every walker stands in the ring.
    for (const auto& walker : PedestrianManager::spawnedPedestrians) {
        // The character is at the origin and the waypoints lie along +X, so x stands for the
        // distance. The bounds leave one unit of slack around 70 and 150.
        const float x = walker.Get()->transform()->position().x;
        EXPECT_GE(x, 69.0f);
        EXPECT_LE(x, 151.0f);
    }
}

TEST_F(PopulationTest, ASecondGameLoadFinishedStartsNoSecondLoop) {
    Street();
    // A target of 60 is far from reached in five ticks, so the count reflects the pace of the loop
    // and not the cap.
    PedestrianManager* manager = Walkers(60);
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    Ticks(5);
    EXPECT_TRUE(manager->amountManagementRunning);
    // One loop spawns at most one walker a tick.
    EXPECT_LE(PedestrianManager::Count(), 6);
}

TEST_F(PopulationTest, StopAndRemoveAllEmptiesTheStreetsUntilResumed) {
    Street();
    Walkers(6);
    Traffic(3);
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    Ticks(40);
    // The streets must be full first, or the zeros checked below would prove nothing.
    ASSERT_EQ(PedestrianManager::Count(), 6);
    ASSERT_EQ(CarManager::Count(), 3);
    EventSystem::CallEvent(OtherGameEvents::VehicleStopSpawningRemoveAll);
    EventSystem::CallEvent(OtherGameEvents::PedestrianStopSpawningRemoveAll);
    Ticks(1);
    EXPECT_EQ(CarManager::Count(), 0);
    EXPECT_EQ(PedestrianManager::Count(), 0);
    // The list can be empty while objects still exist, so the number of living pedestrians is
    // checked as well.
    EXPECT_EQ(Pedestrian::AliveCount(), 0);
    // Twenty more ticks show that spawning itself has stopped, and that the removal wasn't just
    // followed by a slow refill.
    Ticks(20);
    EXPECT_EQ(CarManager::Count(), 0);
    EXPECT_EQ(PedestrianManager::Count(), 0);
    EventSystem::CallEvent(OtherGameEvents::VehicleResumeSpawning);
    EventSystem::CallEvent(OtherGameEvents::PedestrianResumeSpawning);
    // The caps are checked on every tick because an overshoot after resuming could be trimmed
    // again before the final counts are read.
    for (int i = 0; i < 100; ++i) {
        Ticks(1);
        ASSERT_LE(CarManager::Count(), 3);
        ASSERT_LE(PedestrianManager::Count(), 6);
    }
    EXPECT_EQ(CarManager::Count(), 3);
    EXPECT_EQ(PedestrianManager::Count(), 6);
}

TEST_F(PopulationTest, WithoutTheCellOrACharacterNothingSpawnsButMembersAreStillRemoved) {
    Street();
    PedestrianManager* manager = Walkers(6);
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    Ticks(40);
    ASSERT_EQ(PedestrianManager::Count(), 6);
    // From here on there is no character to measure a spawn distance from, yet lowering the target
    // from 6 to 3 must still take walkers away.
    Engine::Object::Destroy(Player::currentCharacter.Get()->gameObject());
    EventSystem::CallEvent(OtherGameEvents::PedestrianSetTargetCount, EventArgs<int>(3));
    Ticks(10);
    EXPECT_EQ(PedestrianManager::Count(), 3);
    manager->targetPedestrianCount = 6;
    Ticks(10);
    EXPECT_EQ(PedestrianManager::Count(), 3);
    // A player cell that is not loaded spawns nothing either.
    Player::OverrideLastLocationFragment({3, 3});
    SpawnCharacter({0, 0.05f, 0});
    Ticks(10);
    EXPECT_EQ(PedestrianManager::Count(), 3);
}

TEST_F(PopulationTest, ThePlayerTakingATrafficCarLeavesItToItsOwnDespawn) {
    Street();
    Traffic(2);
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    Ticks(20);
    ASSERT_EQ(CarManager::Count(), 2);
    // The pointer is taken before the event, because the event drops this car from the list.
    WheeledVehicle* taken = CarManager::spawnedCars.front().Get();
    taken->OnPossessed.Invoke(taken);
    // No time passes between the event and this check, so the car must leave the list within the
    // call itself. The freed place is filled in the ticks that follow.
    EXPECT_EQ(CarManager::Count(), 1);
    Ticks(20);
    EXPECT_EQ(CarManager::Count(), 2);
    EXPECT_NE(taken->gameObject(), nullptr);
    for (const auto& car : CarManager::spawnedCars) EXPECT_NE(car.Get(), taken);
}

TEST_F(PopulationTest, ASecondManagerRemovesItselfAndTheFirstStays) {
    PedestrianManager* first = Walkers(5, "First");
    Walkers(9, "Second");
    CarManager* traffic = Traffic(4, "FirstTraffic");
    Traffic(8, "SecondTraffic");
    // The extra managers need these frames to disappear; their distinct names let Find tell them
    // from the first ones.
    Frames(2);
    EXPECT_EQ(PedestrianManager::instance.Get(), first);
    EXPECT_EQ(CarManager::instance.Get(), traffic);
    EXPECT_EQ(Engine::GameObject::Find("Second"), nullptr);
    EXPECT_EQ(Engine::GameObject::Find("SecondTraffic"), nullptr);
    // Gone, the next manager of a newly loaded city takes over.
    Engine::Object::Destroy(first->gameObject());
    Frames(1);
    EXPECT_FALSE(PedestrianManager::IsInitialized());
    PedestrianManager* next = Walkers(7, "Next");
    // No frame is run first, so the new manager must register itself during Instantiate.
    EXPECT_EQ(PedestrianManager::instance.Get(), next);
}

TEST_F(PopulationTest, DestroyingTheManagersBeforeTheirMembersIsClean) {
    Street();
    PedestrianManager* walkers = Walkers(4);
    CarManager* traffic = Traffic(2);
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    Ticks(20);
    ASSERT_EQ(PedestrianManager::Count(), 4);
    ASSERT_EQ(CarManager::Count(), 2);
    // Raw object pointers are collected now because the managers' lists are empty once the
    // managers are destroyed.
    std::vector<Engine::GameObject*> members;
    for (const auto& p : PedestrianManager::spawnedPedestrians) members.push_back(p.Get()->gameObject());
    for (const auto& c : CarManager::spawnedCars) members.push_back(c.Get()->gameObject());
    Engine::Object::Destroy(walkers->gameObject());
    Engine::Object::Destroy(traffic->gameObject());
    Frames(1);
    EXPECT_EQ(PedestrianManager::Count(), 0);
    EXPECT_EQ(CarManager::Count(), 0);
    // The members outlive their managers here, so their own destruction must work without a
    // manager to report to.
    for (Engine::GameObject* member : members) Engine::Object::Destroy(member);
    Frames(2);
    EXPECT_EQ(Pedestrian::AliveCount(), 0);
}

// Each manager is given the other kind's prefab. Both templates exist, so it is the missing
// component that rules them out, not an unknown name.
TEST_F(PopulationTest, TemplatesWithoutTheirComponentAreLeftOut) {
    Engine::Json root = {
        {"name", "Traffic"},
        {"components",
         {{{"type", "CarManager"}, {"targetCarCount", 3}, {"carPrefabArray", {"Pedestrian1"}}}}}};
    Engine::Instantiate(*Engine::Template::FromJson(root));
    Engine::Json walkers = {{"name", "Pedestrians"},
                            {"components",
                             {{{"type", "PedestrianManager"},
                               {"targetPedestrianCount", 3},
                               {"pedestrianPrefabArray", {"Sedan"}}}}}};
    Engine::Instantiate(*Engine::Template::FromJson(walkers));
    Street();
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    // Other tests fill two cars and four walkers in the same 20 ticks, so zero here isn't a matter
    // of too little time.
    Ticks(20);
    EXPECT_EQ(CarManager::Count(), 0);
    EXPECT_EQ(PedestrianManager::Count(), 0);
}

}  // namespace
