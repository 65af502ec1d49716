/*
 * Checks how a walker steers, picks goals, accelerates and brakes. Some tests write the walker's
 * fields and call a single step directly, so the expected numbers can be worked out by hand;
 * others give it a list of goals and let simulated seconds pass. Input comes first, turning goal,
 * speed and obstacle into move and turn values, and the physics step then turns these into speed,
 * position and heading.
 */
#include <cmath>

#include "tests/vehicles/pedestrians/PedestrianFixture.h"

namespace PedestrianTest {

using Keltra::Pedestrians::PedestrianState;

namespace {
// These must agree with the template's walker, because the expected speeds below are computed from
// them.
constexpr float kMass = 70.0f;
constexpr float kAcceleration = 90.0f;
constexpr float kStep = 0.02f;

// The goal `distance` away at `angle` degrees to the right of +Z.
Engine::Vector3 GoalAt(float distance, float angle) {
    // Converts degrees to radians. Sine goes to x and cosine to z, so 0 degrees is straight ahead
    // on +Z and 90 is +X: GoalAt(10, 60) is about (8.66, 0.05, 5).
    const float radians = angle * 0.017453292f;
    return {distance * std::sin(radians), 0.05f, distance * std::cos(radians)};
}
}  // namespace

// The template's walker (rotationSpeed 120, maxSpeed 1.4) facing +Z at the origin.
TEST_F(PedestrianFixture, WalkingInputFollowsTheGoalTheSpeedAndTheObstacle) {
    struct Case {
        float distance, angle;
        bool obstacle;
        float speed;
        float move, turn;
    };
    // Turn is the angle over 120, held within ±1: 60 gives 0.5 and 150 gives 1. Move is 1 minus
    // the size of the turn, but at least 0.2, so a walker facing away still creeps around. At 1.4
    // or faster, or with an obstacle ahead, move is 0 while turn still applies.
    const Case cases[] = {
        {10, 0, false, 0.0f, 1.0f, 0.0f},     {10, 60, false, 0.0f, 0.5f, 0.5f},
        {10, -60, false, 0.0f, 0.5f, -0.5f},  {10, 150, false, 0.0f, 0.2f, 1.0f},
        {10, -120, false, 0.0f, 0.2f, -1.0f}, {10, 30, false, 1.4f, 0.0f, 0.25f},
        {10, 30, false, 2.0f, 0.0f, 0.25f},   {10, 0, true, 0.0f, 0.0f, 0.0f},
        {10, 60, true, 0.5f, 0.0f, 0.5f},     {0.5f, 90, false, 0.0f, 0.25f, 0.75f},
    };
    Pedestrian* walker = Walker();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " angle " << c.angle << " obstacle "
                                        << c.obstacle << " speed " << c.speed);
        walker->targetPosition = GoalAt(c.distance, c.angle);
        walker->isObstacleInTheWay = c.obstacle;
        walker->currentSpeed = c.speed;
        walker->UpdateMovementInput();
        EXPECT_NEAR(walker->currentMoveAxisValue, c.move, 1e-4f);
        EXPECT_NEAR(walker->currentTurnAxisValue, c.turn, 1e-4f);
    }
}

TEST_F(PedestrianFixture, AReachedGoalGivesWayToTheNextOne) {
    Pedestrian* walker = Walker();
    Frames(2);
    walker->SetNavigationProvider(std::make_shared<ListProvider>(std::vector<Engine::Vector3>{{5, 0, 5}}));
    // Half a unit away counts as reached, so the tick asks the provider for the next goal. That
    // uses up the list, so the second tick passes only because the new goal, about 7 units off, is
    // not yet reached and the provider is not asked again.
    walker->targetPosition = walker->transform()->position() + Engine::Vector3(0.5f, 0, 0);
    ASSERT_TRUE(walker->AiTick());
    EXPECT_EQ(walker->targetPosition, Engine::Vector3(5, 0, 5));
    // A goal farther than the radius stays.
    ASSERT_TRUE(walker->AiTick());
    EXPECT_EQ(walker->targetPosition, Engine::Vector3(5, 0, 5));
}

// The walker reports its end through OnKilled but sends no HumanKilled, so running out of goals is
// not counted as a death on the bus.
TEST_F(PedestrianFixture, AProviderWithNoWayOnwardEndsTheWalker) {
    Pedestrian* walker = Walker();
    int killed = 0;
    walker->OnKilled().Connect([&killed](Keltra::Units::IUnit*) { ++killed; });
    walker->SetNavigationProvider(std::make_shared<ListProvider>(std::vector<Engine::Vector3>{}));
    Frames(2);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(Engine::GameObject::Find("Walker"), nullptr);
    EXPECT_EQ(Count(GameEvent::HumanKilled), 0);
}

TEST_F(PedestrianFixture, TheFirstFrameTurnsTowardTheProvidersFirstGoal) {
    Pedestrian* walker = Walker();
    walker->SetNavigationProvider(
        std::make_shared<ListProvider>(std::vector<Engine::Vector3>{{10, 0.05f, 0}}));
    Frames(1);
    EXPECT_TRUE(walker->aiEnabled);
    EXPECT_EQ(walker->targetPosition, Engine::Vector3(10, 0.05f, 0));
    // The first turn is immediate; at 120 degrees a second, 90 degrees would take 0.75 seconds.
    EXPECT_NEAR(walker->transform()->eulerAngles().y, 90.0f, 0.01f);
}

TEST_F(PedestrianFixture, WithoutAProviderTheFirstGoalIsWhereItStands) {
    Pedestrian* walker = Walker({3, 0.05f, 4});
    Frames(1);
    EXPECT_TRUE(walker->aiEnabled);
    EXPECT_EQ(walker->targetPosition, Engine::Vector3(3, 0.05f, 4));
}

TEST_F(PedestrianFixture, AWalkerThatCannotMoveIsRemovedOnTheHundredAndFiftyFirstSlowTick) {
    Pedestrian* walker = Walker();
    walker->targetPosition = {0, 0.05f, 40};
    // No frame runs between the ticks, so the position never changes and each tick counts as
    // stuck. The last tick returns false and marks the object for destruction.
    for (int tick = 1; tick < Pedestrian::kStuckTicks; ++tick) ASSERT_TRUE(walker->AiTick()) << tick;
    EXPECT_FALSE(walker->gameObject()->IsDestroyPending());
    EXPECT_FALSE(walker->AiTick());
    EXPECT_TRUE(walker->gameObject()->IsDestroyPending());
}

TEST_F(PedestrianFixture, APhysicsStepBrakesForAnObstacleByTheSpeedUpToOne) {
    struct Case {
        float speed, move;
        bool obstacle;
        float expected;
    };
    // Speed after one step of drag: 1.0 becomes about 0.99986. Full input adds 0.02 * 90 / 70,
    // about 0.0257. An obstacle replaces that with a brake of three times as much, scaled by the
    // speed up to 1, so 2.0 ends near 1.9223 and a standing walker stays at 0 instead of backing
    // away.
    const auto drag = [](float v) { return v + kStep * (-0.5f * v * v / kMass); };
    const Case cases[] = {
        {0.0f, 1.0f, false, kStep * kAcceleration / kMass},
        {1.0f, 1.0f, false, drag(1.0f) + kStep * kAcceleration / kMass},
        {1.0f, 0.5f, false, drag(1.0f) + 0.5f * kStep * kAcceleration / kMass},
        {1.4f, 0.0f, false, drag(1.4f)},
        {0.5f, 1.0f, true, drag(0.5f) - 3 * kAcceleration / kMass * kStep * drag(0.5f)},
        {2.0f, 1.0f, true, drag(2.0f) - 3 * kAcceleration / kMass * kStep * 1.0f},
        {0.0f, 1.0f, true, 0.0f},
    };
    Pedestrian* walker = Walker();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "speed " << c.speed << " move " << c.move << " obstacle " << c.obstacle);
        walker->currentSpeed = c.speed;
        walker->currentMoveAxisValue = c.move;
        walker->isObstacleInTheWay = c.obstacle;
        EXPECT_NEAR(walker->PhysicsWalkSpeed(kStep), c.expected, 1e-6f);
    }
}

TEST_F(PedestrianFixture, APhysicsStepSetsTheWalkSpeedMovesAndTurns) {
    struct Case {
        float speed, maxSpeed, walkSpeed;
    };
    // The animation value is speed over maxSpeed held between 0 and 1: 0.7 / 1.4 gives 0.5, while
    // 3.0 gives 1 and a negative speed 0. A maxSpeed of 0 must give 0 as well, not a division by
    // zero.
    const Case cases[] = {{0.7f, 1.4f, 0.5f}, {3.0f, 1.4f, 1.0f}, {-1.0f, 1.4f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    Pedestrian* walker = Walker();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " maxSpeed " << c.maxSpeed);
        // Starting each case from the same pose makes the position and heading below the result of
        // one step: 120 * 0.5 * 0.02 is 1.2 degrees.
        walker->transform()->SetPositionAndRotation({0, 0.05f, 0}, Engine::Quaternion::identity());
        walker->maxSpeed = c.maxSpeed;
        walker->currentSpeed = c.speed;
        walker->currentMoveAxisValue = 0.0f;
        walker->currentTurnAxisValue = 0.5f;
        walker->isObstacleInTheWay = false;
        walker->PhysicsWalkStep(kStep);
        EXPECT_NEAR(walker->animator.Get()->GetFloat(Pedestrian::kWalkSpeedParameter), c.walkSpeed, 1e-3f);
        EXPECT_NEAR(walker->transform()->position().z, walker->currentSpeed * kStep, 1e-4f);
        EXPECT_NEAR(walker->transform()->eulerAngles().y, 120.0f * 0.5f * kStep, 1e-3f);
    }
}

TEST_F(PedestrianFixture, NearTheCameraTheWalkerWalksOnItsBodyTowardItsGoal) {
    CameraAt({0, 2, -5});
    Pedestrian* walker = Walker();
    walker->SetNavigationProvider(
        std::make_shared<ListProvider>(std::vector<Engine::Vector3>{{0, 0.05f, 30}, {0, 0.05f, 60}}));
    RunSeconds(6);
    EXPECT_TRUE(walker->physicsEnabled);
    EXPECT_EQ(walker->currentState, PedestrianState::Walk);
    // A second without a body, then about 1.4 units a second.
    EXPECT_GT(walker->transform()->position().z, 4.0f);
    // Even six full seconds at 1.4 would make just 8.4 units.
    EXPECT_LT(walker->transform()->position().z, 8.5f);
    EXPECT_NEAR(walker->transform()->position().x, 0.0f, 0.05f);
    EXPECT_NEAR(walker->currentSpeed, 1.4f, 0.15f);
}

TEST_F(PedestrianFixture, AWalkerStopsInFrontOfAWall) {
    CameraAt({0, 2, -5});
    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    // The wall is 0.5 deep, so its near face is at z = 5.75. Ten seconds of free walking would
    // carry the walker well past it.
    wall->transform()->SetPosition({0, 1, 6});
    wall->AddComponent<Engine::BoxCollider>()->SetSize({6, 2, 0.5f});
    Pedestrian* walker = Walker();
    walker->SetNavigationProvider(
        std::make_shared<ListProvider>(std::vector<Engine::Vector3>{{0, 0.05f, 30}}));
    RunSeconds(10);
    EXPECT_TRUE(walker->isObstacleInTheWay);
    EXPECT_LT(walker->transform()->position().z, 5.5f);
    EXPECT_GT(walker->transform()->position().z, 3.0f);
    EXPECT_NEAR(walker->currentSpeed, 0.0f, 0.05f);
}

}  // namespace PedestrianTest
