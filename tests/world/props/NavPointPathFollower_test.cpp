/*
 * Walks a character along linked waypoints and checks its step length, turning, choice of the next
 * waypoint and final stop. The fixture builds the waypoint data, loads one cell so that only some
 * waypoints are placed, and hands the walker its first one. The tests advance frame by frame and
 * read the walker's target, its stopped flag and the speed it passes to the animator.
 */
#include "world/props/NavPointPathFollower.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "tests/world/navigation/NavigationFixture.h"

using Engine::Vector3;
using Keltra::Navigation::NavigationManager;
using Keltra::Navigation::NavPoint;
using Keltra::Props::NavPointPathFollower;
using NavigationTesting::RaiseCell;

namespace {

// Waypoints 1 -> 2 -> 3 of "Pedestrian" where 1 and 2 lie in the loaded cell (0, 0) and 3 in cell (3, 0),
// which is never loaded; and a walker at the origin facing +X.
class NavPointPathFollowerTest : public NavigationTesting::NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        NavigationTesting::MakeManager({{"Pedestrian", 1, {0, 0, 6}, {2}},
                                        {"Pedestrian", 2, {6, 0, 12}, {3}},
                                        {"Pedestrian", 3, {300, 0, 12}, {}}});
        // Has to come before the lookup of waypoint 1 below, which finds a reference only once the
        // cell has placed it.
        RaiseCell(GameEvent::FragmentLoading, 0, 0);
        Engine::GameObject* go = Engine::GameObject::Create("Jogger");
        go->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
        auto* anim = go->AddComponent<Engine::Animator>();
        // A minimal controller: it declares the "Walk Speed" parameter that the tests read back to
        // see whether the walker is moving.
        anim->SetController(Engine::AnimatorController::FromJson(Engine::Json::parse(R"({
            "parameters": [{"name": "Walk Speed", "type": "Float"}],
            "layers": [{"name": "Base", "states": [{"name": "Walk", "loop": true}]}]})")));
        walker = go->AddComponent<NavPointPathFollower>();
        walker->animator = anim;
        walker->startingNavPoint = NavigationManager::GetNavPointRefByIndex("Pedestrian", 1);
        ASSERT_TRUE(walker->startingNavPoint);
    }
    Vector3 Position() const { return walker->transform()->position(); }

    NavPointPathFollower* walker = nullptr;
};

}  // namespace

TEST_F(NavPointPathFollowerTest, TheWalkerStepsPerFrameAndTurnsTowardsItsGoal) {
    Frames(1);
    EXPECT_EQ(walker->currentTargetNavPoint()->index, 1u);
    EXPECT_EQ(walker->currentTargetPosition(), Vector3(0, 0, 6));
    EXPECT_FLOAT_EQ(walker->animator->GetFloat("Walk Speed"), 2.0f);
    // 2 / 100 a frame, whatever the frame time.
    const Vector3 before = Position();
    Frames(1);
    EXPECT_NEAR(Vector3::Distance(Position(), before), 0.02f, 1e-5f);

    // At 0.02 units a frame this is 1.2 units of a 6-unit leg, so the walker is still under way. A
    // dot product above 0.9 means it faces within about 26 degrees of the waypoint.
    Frames(60);
    // Turned from +X towards the waypoint ahead on its left.
    const Vector3 forward = walker->transform()->forward();
    EXPECT_GT(Vector3::Dot(forward, (Vector3(0, 0, 6) - Position()).normalized()), 0.9f);
}

TEST_F(NavPointPathFollowerTest, ItGoesOnToAPlacedNeighbourAndStopsForGoodWhereThereIsNone) {
    // Counts across both loops and only guards against hanging. The straight legs are 6 and about
    // 8.5 units, roughly 300 and 425 frames at 0.02 each, well under the limits.
    int frames = 0;
    while (walker->currentTargetNavPoint() == nullptr || walker->currentTargetNavPoint()->index != 2) {
        Frames(1);
        ASSERT_LT(++frames, 1200);
    }
    // The target changes once the walker is within 1 unit of the waypoint, not when it stands
    // exactly on it.
    EXPECT_LE(Vector3::Distance(Position(), {0, 0, 6}), 1.0f);
    while (!walker->stopped()) {
        Frames(1);
        ASSERT_LT(++frames, 2400);
    }
    // Waypoint 3 is not placed: it stands within reach of 2 and moves no more.
    const Vector3 end = Position();
    EXPECT_LE(Vector3::Distance(end, {6, 0, 12}), 1.0f);
    Frames(60);
    EXPECT_EQ(Position(), end);
    EXPECT_EQ(walker->currentTargetNavPoint()->index, 2u);
    EXPECT_FLOAT_EQ(walker->animator->GetFloat("Walk Speed"), 0.0f);
}

TEST_F(NavPointPathFollowerTest, WithoutAStartingPointItNeverMoves) {
    // SetUp runs no frame after creating the walker, so the reference is cleared before its first
    // update.
    walker->startingNavPoint = nullptr;
    Frames(10);
    EXPECT_TRUE(walker->stopped());
    EXPECT_EQ(Position(), Vector3::zero());
}
