/*
 * Lets AI characters walk in a real physics world and checks where they end up, since the exact
 * route is left to the steering. A character is moved either by its behaviour, which chases a
 * target or patrols, or directly by MoveTo when it has no behaviour. Results are compared on the
 * ground plane with some slack for stopping distance. The last test follows the same movement and
 * state through to the animator's parameters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ai/IAiPathSource.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Random.h"
#include "tests/engine/ai/AiFixture.h"

namespace {

using AiTest::Character;
using Engine::Vector3;

class AiMovement : public AiTest::AiTest {};

// The hunter's 4.5 units a second beat the fastest quarry's 3, so the gap must close. The third
// quarry covers 24 units in the eight seconds, from x = -10 to 14. The limit of 3 is the stop
// distance of 2 plus a unit of slack for a target still moving.
TEST_F(AiMovement, ChaseClosesOnATargetThatKeepsMoving) {
    struct Case {
        float targetSpeed;
        Vector3 start;
    };
    const Case cases[] = {{0.0f, {12, 0, 12}}, {1.5f, {15, 0, 5}}, {3.0f, {-10, 0, 14}}};
    for (const Case& c : cases) {
        Character ai = MakeCharacter("Hunter", {0, 0, 0},
                                     Behaviour({{"mode", "Chase"},
                                                {"runSpeed", 4.5},
                                                {"stopDistance", 2},
                                                {"aimDistance", 0},
                                                {"fireAtTarget", false}}));
        Engine::GameObject* quarry = Engine::GameObject::Create("Quarry");
        quarry->transform()->SetPosition(c.start);
        ai.controller->SetCurrentTarget(quarry->transform());
        // Eight seconds of game time, the quarry walking along +X all the while.
        for (int frame = 0; frame < 480; ++frame) {
            // Frames are a sixtieth of a second, so a speed of 3 moves the quarry 0.05 units in
            // each.
            quarry->transform()->SetPosition(quarry->transform()->position() +
                                             Vector3{c.targetSpeed / 60.0f, 0, 0});
            Frames(1);
        }
        EXPECT_LE(FlatDistance(ai.controller->position(), quarry->transform()->position()), 3.0f)
            << "target speed " << c.targetSpeed;
        EXPECT_EQ(ai.brain->state(), Engine::AiState::Chase);
        // Removed at once, so that the next case starts without the old hunter and quarry in the
        // world.
        Engine::Object::DestroyImmediate(ai.object);
        Engine::Object::DestroyImmediate(quarry);
    }
}

// The wall spans x from -3 to 3 across the straight line to the goal. Twelve seconds at speed 3
// allow 36 units for a distance of 12, which leaves ample time for going round.
TEST_F(AiMovement, StraightWaysSteerRoundAWallAndStopAtThePoint) {
    Box("Wall", {0, 1, 5}, {6, 2, 0.5f});
    Character ai = MakeCharacter("Walker", {0, 0, 0}, nullptr);
    Frames(1);
    ai.controller->MoveTo({0, 0, 12}, 3.0f);
    EXPECT_TRUE(ai.controller->isMoving());
    RunSeconds(12);
    EXPECT_LE(FlatDistance(ai.controller->position(), {0, 0, 12}), 0.6f);
    EXPECT_FALSE(ai.controller->isMoving());
}

// A way round the long wall, as the game's network would give it.
class DetourSource : public Engine::IAiPathSource {
public:
    // Ignores the start and gives two corner points at z = -20. The goal is not among them, so the
    // controller has to walk the last leg itself.
    bool FindWay(const Vector3&, const Vector3& to, std::vector<Vector3>& waypoints) override {
        ++requests;
        waypoints.clear();
        waypoints.push_back({2, 0, -20});
        waypoints.push_back({to.x, 0, -20});
        return true;
    }
    int requests = 0;
};

// The wall reaches from z = -15 to 15, and the corner points pass its end at -20. The way round is
// about 78 units, while 25 seconds at speed 4 allow 100.
TEST_F(AiMovement, LongWaysWalkTheWayPointsOfThePathSource) {
    Box("LongWall", {20, 1, 0}, {1, 2, 30});
    DetourSource source;
    // The registry is given the address of a local, so the source has to be unregistered before
    // the test ends.
    Engine::AiPathSources::Register(&source);
    Character ai = MakeCharacter("Walker", {0, 0, 0}, nullptr);
    Frames(1);
    ai.controller->MoveTo({40, 0, 0}, 4.0f);
    Frames(2);
    EXPECT_EQ(source.requests, 1);
    EXPECT_TRUE(ai.controller->followingWaypoints());
    RunSeconds(25);
    EXPECT_LE(FlatDistance(ai.controller->position(), {40, 0, 0}), 0.6f);
    // A second request would mean that the way was planned again while walking towards the same
    // goal.
    EXPECT_EQ(source.requests, 1) << "one way per goal";
    Engine::AiPathSources::Unregister(&source);
    EXPECT_EQ(Engine::AiPathSources::Current(), nullptr);
}

TEST_F(AiMovement, TheSameSeedWalksTheSamePatrol) {
    std::vector<Vector3> ends;
    for (int run = 0; run < 2; ++run) {
        // Seeded anew for each run, because the patrol draws from the shared random generator and
        // the first run has already advanced it.
        Engine::Random::InitState(7);
        Character ai = MakeCharacter(
            "Guard", {0, 0, 0}, Behaviour({{"mode", "Patrol"}, {"patrolRadius", 6}, {"patrolWait", 0.5}}));
        RunSeconds(6);
        ends.push_back(ai.controller->position());
        EXPECT_EQ(ai.brain->state(), Engine::AiState::Patrol);
        // The patrol radius is 6; the extra half unit allows for overshoot.
        EXPECT_LE(FlatDistance(ends.back(), {0, 0, 0}), 6.5f);
        Engine::Object::DestroyImmediate(ai.object);
    }
    // Without this, two guards that never moved would also pass the comparison below.
    EXPECT_GT(FlatDistance(ends[0], {0, 0, 0}), 0.5f) << "the guard walked";
    EXPECT_EQ(ends[0], ends[1]);
}

// The quarry starts 20 units away, outside the aim distance of 8, so the first second shows
// running without aiming. Five seconds later the figure has come close enough to aim and attack.
// Death must then clear both speed and aim, not merely set its own flag.
TEST_F(AiMovement, TheAnimatorFollowsSpeedAimAndDeath) {
    Character ai = MakeCharacter(
        "Figure", {0, 0, 0},
        Behaviour({{"mode", "Chase"}, {"stopDistance", 6}, {"aimDistance", 8}, {"fireAtTarget", false}}));
    auto* animator = ai.object->AddComponent<Engine::Animator>();
    animator->SetController(Engine::AnimatorController::Get("AiCharacter"));
    ai.controller->animator = animator;
    Engine::GameObject* quarry = Engine::GameObject::Create("Quarry");
    quarry->transform()->SetPosition({0, 0, 20});
    ai.controller->SetCurrentTarget(quarry->transform());
    RunSeconds(1);
    EXPECT_GT(animator->GetFloat("Speed"), 2.0f);
    EXPECT_FALSE(animator->GetBool("Aiming"));
    RunSeconds(5);
    EXPECT_TRUE(animator->GetBool("Aiming"));
    EXPECT_EQ(ai.brain->state(), Engine::AiState::Attack);
    ai.receiver->Die();
    // The animator's parameters are brought up to date by a frame, not by the call to Die.
    Frames(1);
    EXPECT_TRUE(animator->GetBool("Dead"));
    EXPECT_FALSE(animator->GetBool("Aiming"));
    EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
}

}  // namespace
