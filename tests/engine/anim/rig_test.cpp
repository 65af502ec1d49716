/*
 * Tests the two-bone arm solver as RigBuilder runs it each frame. The fixture builds a shoulder,
 * elbow and hand chain with a separate grip as target, fills in the constraint and then adds the
 * builder, which binds what it finds below the character. Tests move the grip or change weight,
 * target or hint, run frames and read the bones' world positions. Moving a target or changing the
 * weight works at once, while swapping a target or hint object needs Build.
 */
#include <gtest/gtest.h>

#include "engine/anim/RigBuilder.h"
#include "engine/anim/TwoBoneIKConstraint.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// An arm pointing straight up from the origin: shoulder, elbow one unit up, hand one more.
class RigTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        character = GameObject::Create("Character");
        shoulder = GameObject::Create("Shoulder", character->transform())->transform();
        elbow = GameObject::Create("Elbow", shoulder)->transform();
        elbow->SetLocalPosition({0, 1, 0});
        hand = GameObject::Create("Hand", elbow)->transform();
        hand->SetLocalPosition({0, 1, 0});
        grip = GameObject::Create("Grip")->transform();
        // 1.5 units from the shoulder, within the arm's reach of 2, so the hand can get there with
        // the elbow bent.
        grip->SetPosition({1, 1, 0.5f});

        GameObject* rigObject = GameObject::Create("Rig", character->transform());
        ik = rigObject->AddComponent<TwoBoneIKConstraint>();
        ik->root = shoulder;
        ik->mid = elbow;
        ik->tip = hand;
        ik->target = grip;
        // Added last: the builder binds constraints as it is added, so the bones and target have
        // to be set by then.
        rig = character->AddComponent<RigBuilder>();
    }
    // The solver may rotate bones but not stretch them; a hand on target with a longer arm would
    // be wrong.
    void ExpectArmLengthsKept() {
        EXPECT_NEAR((elbow->position() - shoulder->position()).magnitude(), 1.0f, 1e-4f);
        EXPECT_NEAR((hand->position() - elbow->position()).magnitude(), 1.0f, 1e-4f);
    }

    GameObject* character = nullptr;
    Transform *shoulder = nullptr, *elbow = nullptr, *hand = nullptr, *grip = nullptr;
    TwoBoneIKConstraint* ik = nullptr;
    RigBuilder* rig = nullptr;
};

TEST_F(RigTest, HandReachesAReachableTarget) {
    // No frame has run yet, so binding happened when the builder was added.
    EXPECT_EQ(rig->boundConstraintCount(), 1);
    Frames(1);
    ExpectNear(hand->position(), grip->position());
    ExpectArmLengthsKept();
}

TEST_F(RigTest, UnreachableTargetStretchesTheArmTowardsIt) {
    grip->SetPosition({0, 0, 10});
    Frames(1);
    // The arm points at the target and ends at its full length of 2. The wider tolerance allows
    // for an elbow that is not perfectly straight.
    ExpectNear(hand->position(), {0, 0, 2}, 2e-2f);
    ExpectArmLengthsKept();
}

TEST_F(RigTest, PartialWeightHoldsStillFrameAfterFrame) {
    ik->weight = 0.5f;
    Frames(1);
    const Vector3 first = hand->position();
    // At half weight the hand is neither at rest at (0, 2, 0) nor on the grip.
    EXPECT_GT((first - Vector3{0, 2, 0}).magnitude(), 0.1f);
    EXPECT_GT((first - grip->position()).magnitude(), 0.1f);
    // Each solve has to start from the rest pose. Starting from the last result would close half
    // the remaining gap every frame and creep to the grip.
    Frames(10);
    ExpectNear(hand->position(), first, 1e-4f);
}

TEST_F(RigTest, ZeroWeightReturnsTheArmToItsRestPose) {
    Frames(1);
    ik->weight = 0;
    Frames(1);
    // Weight 0 brings back the rest pose rather than leaving the last solved one.
    ExpectNear(hand->position(), {0, 2, 0});
}

TEST_F(RigTest, NewTargetTakesEffectWhenTheRigIsRebuilt) {
    Transform* other = GameObject::Create("OtherGrip")->transform();
    other->SetPosition({-1, 1, 0});
    // Ignored by the running rig, which stays with the transform it bound until Build is called.
    ik->target = other;
    Frames(1);
    ExpectNear(hand->position(), grip->position());
    rig->Build();
    Frames(1);
    ExpectNear(hand->position(), other->position());
}

TEST_F(RigTest, DisabledRigLeavesTheBonesAndRebuildsWhenEnabled) {
    Frames(1);
    const Vector3 solved = hand->position();
    rig->SetEnabled(false);
    grip->SetPosition({-1, 1, 0});
    Frames(3);
    // Unlike zero weight, disabling freezes the last solved pose.
    ExpectNear(hand->position(), solved);
    rig->SetEnabled(true);
    Frames(1);
    ExpectNear(hand->position(), grip->position());
}

TEST_F(RigTest, ElbowBendsTowardsTheHint) {
    // At 1.5 units with unit bones the elbow sits 0.75 up and sqrt(1 - 0.5625), about 0.66, out to
    // the side, hence the 0.5 limit below.
    grip->SetPosition({0, 1.5f, 0});  // straight above, so the bend direction is up to the hint alone
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        Transform* hint = GameObject::Create("Hint")->transform();
        hint->SetPosition({0, 1, 3 * side});
        ik->hint = hint;
        rig->Build();
        Frames(1);
        ExpectNear(hand->position(), grip->position());
        // Multiplying by side turns both passes into the same check: the elbow lies on the hint's
        // side.
        EXPECT_GT(elbow->position().z * side, 0.5f);
        ExpectArmLengthsKept();
    }
}

}  // namespace
