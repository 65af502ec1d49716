/*
 * Drives the direction manager through game events and reads the outcome from its static
 * accessors. Setting a target empties the route at once; the new one appears some frames later,
 * either as a straight line or after a road search that can still be running when the target
 * changes. Tests therefore wait with FramesUntil or Refresh between raising an event and checking
 * the route. The remaining cases cover the ends of these lifetimes: a cleared target, a destroyed
 * marker, character or manager, and a change of scene.
 */
#include <gtest/gtest.h>

#include "tests/world/direction/DirectionFixture.h"

using DirectionTest::DirectionArrow;
using DirectionTest::DirectionManager;
using Engine::Vector3;

namespace {

class DirectionManagerTest : public DirectionTest::RouteTest {};

// A tolerance of 0 demands exact equality, which some callers use for fixed positions.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace

TEST_F(DirectionManagerTest, StraightWhenCloseOrHighElseThroughTheRoads) {
    struct Case {
        const char* name;
        Vector3 player;
        Vector3 target;
        bool searches;
        std::vector<Vector3> path;  // without the player's point, which comes first
    };
    // The first two cases lie just either side of a distance of 40, where the road search begins.
    // The third target is about 102 away, yet the player's height of 20 makes the route straight.
    // The searched route joins the roads at x = 20, not at the point at x = 0.
    const Case cases[] = {
        {"39 away", {0, 0, 0}, {39, 0, 0}, false, {{39, 0, 0}}},
        {"41 away", {0, 0, 0}, {41, 0, 0}, true, {{20, 0, 5}, {41, 0, 5}, {41, 0, 0}}},
        {"high up", {0, 20, 0}, {100, 0, 0}, false, {{100, 0, 0}}},
    };
    for (const Case& c : cases) {
        character->transform()->SetPosition(c.player);
        // Without this, speed gathered by falling would carry over into the new position.
        character->rigidbody->SetVelocity(Vector3::zero());
        Target(c.target);
        EXPECT_TRUE(Path().empty()) << c.name << ": a new target starts with no route";
        // This wait ends at whichever comes first, a search or a finished route, so the next check
        // can tell which way was chosen. Waiting for the route alone would miss the search.
        ASSERT_TRUE(FramesUntil([] { return DirectionManager::IsSearchInFlight() || Path().size() >= 2; }))
            << c.name;
        EXPECT_EQ(DirectionManager::IsSearchInFlight(), c.searches) << c.name;
        ASSERT_TRUE(FramesUntil([] { return !DirectionManager::IsSearchInFlight() && Path().size() >= 2; }))
            << c.name;
        // The extra point is the player's own position at the front.
        ASSERT_EQ(Path().size(), c.path.size() + 1) << c.name;
        // The player as the route was made: a high one has fallen a little since.
        ExpectNear(Path()[0], c.player, 1.0f, c.name);
        for (size_t i = 0; i < c.path.size(); ++i) ExpectNear(Path()[i + 1], c.path[i], 0.01f, c.name);
    }
}

TEST_F(DirectionManagerTest, ASecondTargetKeepsOneRoutineAndArrowAndDropsTheFirstTargetsLateResult) {
    Target(Vector3(41, 0, 0));
    ASSERT_TRUE(FramesUntil([] { return DirectionManager::IsSearchInFlight(); }));
    DirectionArrow* arrow = DirectionManager::SpawnedArrow();
    ASSERT_NE(arrow, nullptr);

    // The second target arrives while the first search is still running, and the arrow must be
    // reused, not spawned again.
    Target(Vector3(41, 0, 15));
    EXPECT_EQ(DirectionManager::SpawnedArrow(), arrow);
    // This waits out the first target's search. Its result has arrived by then, so an empty route
    // shows that it was discarded.
    ASSERT_TRUE(FramesUntil([] { return !DirectionManager::IsSearchInFlight(); }));
    EXPECT_TRUE(Path().empty()) << "the route to the first target must not be shown for the second";

    ASSERT_TRUE(FramesUntil([] { return Path().size() >= 2; }));
    // The target stands exactly on the spur's last road point, so the route ends with the same
    // coordinates twice, once for the road and once for the target.
    ExpectNear(Path().back(), {41, 0, 15}, 0.01f, "last point");
    ExpectNear(Path()[Path().size() - 2], {41, 0, 15}, 0.01f, "the spur's end");
    // A second arrow would hang on the character as well, so its direct children are counted.
    int arrows = 0;
    for (int i = 0; i < character->transform()->childCount(); ++i)
        arrows +=
            character->transform()->GetChild(i)->gameObject()->GetComponent<DirectionArrow>() != nullptr;
    EXPECT_EQ(arrows, 1);
    EXPECT_TRUE(DirectionManager::IsPathfinding());
}

TEST_F(DirectionManagerTest, ClearingEmptiesTheRouteRemovesTheArrowAndEndsTheRoutine) {
    Target(Vector3(10, 0, 0));
    Refresh();
    // A target 10 away needs no search, so the route is just the player and the target.
    ASSERT_EQ(Path().size(), 2u);
    ASSERT_NE(DirectionManager::SpawnedArrow(), nullptr);
    EXPECT_EQ(DirectionManager::SpawnedArrow()->transform()->parent(), character->transform());

    Raise(GameEvent::DirectionClearTarget);
    EXPECT_FALSE(DirectionManager::IsTargetSet());
    EXPECT_TRUE(Path().empty());
    // Target and route must be gone when the event returns, but the arrow and the routine are
    // checked only after a refresh.
    Refresh();
    EXPECT_EQ(DirectionManager::SpawnedArrow(), nullptr);
    EXPECT_FALSE(DirectionManager::IsDirectionArrowOn());
    EXPECT_FALSE(DirectionManager::IsPathfinding());
    EXPECT_TRUE(Path().empty());
}

TEST_F(DirectionManagerTest, AMovingTargetIsFollowedAndReadsZeroOnceDestroyed) {
    Engine::GameObject* marker = Engine::GameObject::Create("Marker");
    marker->transform()->SetPosition({10, 0, 0});
    Target(marker->transform());
    Refresh();
    ASSERT_EQ(Path().size(), 2u);
    ExpectNear(Path().back(), {10, 0, 0}, 0.01f, "first");
    // No new event is raised, so the route can follow only if the marker's position is read again
    // on refresh.
    marker->transform()->SetPosition({20, 0, 3});
    Refresh();
    ExpectNear(Path().back(), {20, 0, 3}, 0.01f, "moved");

    Engine::Object::Destroy(marker);
    Frames(1);
    ExpectNear(DirectionManager::GetCurrentTargetPosition(), Vector3::zero(), 0.0f, "destroyed");
}

TEST_F(DirectionManagerTest, AnArrowLostWithItsParentDoesNotBlockTheNextTargetsArrow) {
    Target(Vector3(10, 0, 0));
    Frames(1);
    ASSERT_NE(DirectionManager::SpawnedArrow(), nullptr);
    // The arrow is a child of the character and goes with it; the accessor must then give null,
    // not the old pointer.
    Engine::Object::Destroy(character->gameObject());
    Frames(1);
    EXPECT_EQ(DirectionManager::SpawnedArrow(), nullptr);

    // The flag has to be reset even though the arrow is already gone, so that the next target
    // spawns a new one.
    Raise(GameEvent::DirectionClearTarget);
    EXPECT_FALSE(DirectionManager::IsDirectionArrowOn());
    Target(Vector3(10, 0, 0));
    DirectionArrow* arrow = DirectionManager::SpawnedArrow();
    ASSERT_NE(arrow, nullptr);
    // With nobody to hang on, the arrow waits out of sight.
    ExpectNear(arrow->transform()->position(), DirectionManager::kUnparentedArrowPosition, 0.0f, "parked");
}

TEST_F(DirectionManagerTest, OutsideTheCityTheRouteNeverChangesAndTheCityRespawnsTheArrow) {
    Raise(GameEvent::LoadGameScene, Keltra::Events::EventArgs<std::string>("TestScene"));
    EXPECT_FALSE(DirectionManager::HasRoadProvider());
    Target(Vector3(10, 0, 0));
    // Even a target 10 away, which gets a straight line in the city, must leave the route empty
    // here while the routine keeps running.
    Refresh();
    EXPECT_TRUE(DirectionManager::IsPathfinding());
    EXPECT_TRUE(Path().empty());

    // The scene change took the character, and the arrow with it.
    Engine::Object::Destroy(character->gameObject());
    Frames(1);
    // The target was never cleared, so the city's load event alone has to bring the arrow back.
    Raise(GameEvent::GameSceneLoaded, Keltra::Events::EventArgs<std::string>("NewCity"));
    EXPECT_TRUE(DirectionManager::HasRoadProvider());
    EXPECT_NE(DirectionManager::SpawnedArrow(), nullptr);
}

TEST_F(DirectionManagerTest, OtherPayloadsAreIgnoredAndADestroyedManagerLeavesTheBus) {
    Raise(GameEvent::DirectionSetTarget, Keltra::Events::EventArgs<std::string>("Home"));
    EXPECT_FALSE(DirectionManager::IsTargetSet());
    // SetUp has already reported the city as loaded, so a payload of the wrong type must leave
    // that state as it was.
    Raise(GameEvent::GameSceneLoaded, Keltra::Events::EventArgs<int>(3));
    EXPECT_TRUE(DirectionManager::HasRoadProvider());

    Engine::Object::Destroy(manager->gameObject());
    Frames(1);
    EXPECT_EQ(DirectionManager::Instance(), nullptr);
    for (const char* event : {GameEvent::DirectionSetTarget, GameEvent::DirectionClearTarget})
        EXPECT_FALSE(Keltra::Events::EventSystem::HasEventListeners(event)) << event;
    // With the listeners gone, the event reaches nobody and must not set a target.
    Target(Vector3(10, 0, 0));
    EXPECT_FALSE(DirectionManager::IsTargetSet());
}
