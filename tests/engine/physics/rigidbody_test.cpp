/*
 * Steps rigid bodies through small scenes and compares their motion with closed formulas: falling,
 * drag, forces, spin, sleep, kinematic motion, layer filtering and repeatability. A test creates
 * its bodies, pushes or moves them, advances the world with Steps, then reads the result from the
 * Rigidbody or the Transform. The expected values assume a fixed step of 0.02 seconds. Where
 * gravity would blur the result, it is set to zero before the bodies are made.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

using RigidbodyTest = PhysicsFixture;

TEST_F(RigidbodyTest, FallsUnderStandardGravity) {
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 100, 0});
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetAngularDrag(0);
    // Fifty steps make one second. The stepwise sum gives a fall of 5.003, not the 4.905 of the
    // continuous formula, and the tolerance below is tight enough to tell them apart.
    Steps(50);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
    // Semi-implicit Euler: the distance after n steps is g·dt²·n(n+1)/2.
    EXPECT_NEAR(ball->transform()->position().y, 100.0f - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);
}

// Drag multiplies the velocity by (1 - drag × step) once per step: 10 × 0.96 = 9.6 after one step
// and about 6.648 after ten. Exponential damping would give about 6.703 and fail.
TEST_F(RigidbodyTest, DragDampsPerStepAsAuthored) {
    Physics::SetGravity(Vector3::zero());
    GameObject* go = MakeBox("Box", {0, 10, 0}, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetDrag(2);
    rb->SetAngularDrag(1);
    rb->SetVelocity({10, 0, 0});
    rb->SetAngularVelocity({0, 5, 0});
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 10 * (1 - 2 * 0.02f), 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().y, 5 * (1 - 1 * 0.02f), 1e-4f);
    Steps(9);
    EXPECT_NEAR(rb->velocity().x, 10 * std::pow(1 - 2 * 0.02f, 10), 1e-3f);
}

TEST_F(RigidbodyTest, ForceModesTable) {
    Physics::SetGravity(Vector3::zero());
    struct Case {
        ForceMode mode;
        // Force and Acceleration act over the step of 0.02, Impulse and VelocityChange in full.
        // Force and Impulse are also divided by the mass, so the results are 0.1, 0.2, 5 and 10.
        float expectedAfterOneStep;  // velocity of a 2 kg body pushed with 10 along x
    } cases[] = {{ForceMode::Force, 10.0f / 2 * 0.02f},
                 {ForceMode::Acceleration, 10.0f * 0.02f},
                 {ForceMode::Impulse, 10.0f / 2},
                 {ForceMode::VelocityChange, 10.0f}};
    for (const Case& c : cases) {
        GameObject* go = MakeBox("Box", {0, 0, 0}, 2);
        auto* rb = go->GetComponent<Rigidbody>();
        rb->SetAngularDrag(0);
        rb->AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedAfterOneStep, 1e-4f) << static_cast<int>(c.mode);
        // The next box is created at the same place, and a leftover one would overlap it and
        // disturb its velocity.
        Object::DestroyImmediate(go);
    }
}

TEST_F(RigidbodyTest, ForceAtPositionSpinsAndPointVelocityFollows) {
    Physics::SetGravity(Vector3::zero());
    GameObject* go = MakeBox("Box", {0, 0, 0}, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetAngularDrag(0);
    // A push along +Z at +X turns the box about +Y (r × F = (1,0,0) × (0,0,1) = (0,-1,0)).
    rb->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    // Read without a step in between, so the impulse must change the velocity at once.
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-5f);
    EXPECT_LT(rb->angularVelocity().y, -0.1f);
    // The velocity of a point is that of the centre of mass plus spin × offset. The centre is at
    // the origin here, so the point itself is the offset.
    const Vector3 expected = rb->velocity() + Vector3::Cross(rb->angularVelocity(), Vector3{0, 0, 2});
    EXPECT_EQ(rb->GetPointVelocity({0, 0, 2}), expected);
}

TEST_F(RigidbodyTest, FreezeRotationAndCenterOfMass) {
    Physics::SetGravity(Vector3::zero());
    GameObject* go = MakeBox("Box", {0, 0, 0}, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetFreezeRotation(true);
    // An off-centre push that would spin a free box. With rotation frozen it must act as a central
    // one: 10 on 1 kg gives a speed of 10.
    rb->AddForceAtPosition({0, 0, 10}, {1, 0, 0}, ForceMode::Impulse);
    Steps(5);
    EXPECT_EQ(go->transform()->rotation(), Quaternion::identity());
    EXPECT_NEAR(rb->velocity().z, 10.0f, 1e-4f);

    // Without an authored centre the colliders decide; an authored one moves the pivot of the spin.
    GameObject* offset = GameObject::Create("Offset");
    auto* box = offset->AddComponent<BoxCollider>();
    box->SetCenter({0, 2, 0});
    auto* rb2 = offset->AddComponent<Rigidbody>();
    EXPECT_EQ(rb2->centerOfMass(), Vector3(0, 2, 0));
    rb2->SetCenterOfMass({0, -1, 0});
    // The centre is set in the object's own space. The object is unturned at the origin, so the
    // world value is the same.
    EXPECT_EQ(rb2->worldCenterOfMass(), Vector3(0, -1, 0));
    rb2->SetAngularVelocity({0, 0, 1});
    // With no gravity the centre of mass stays put, so only the origin moves, and its distance
    // from the centre must stay 1 whatever the spin speed.
    Steps(10);
    // The object's origin circles the centre of mass one unit away.
    EXPECT_NEAR(Vector3::Distance(offset->transform()->position(), {0, -1, 0}), 1.0f, 1e-3f);
}

TEST_F(RigidbodyTest, SettingTheTransformMovesTheBody) {
    MakeGround();
    GameObject* box = MakeBox("Box", {0, 0.5f, 0}, 1);
    Steps(50);
    // Moves a dynamic body that has rested for a second. The next step must start from the new
    // place instead of writing the old pose back, and in that step the box falls only about 0.004,
    // hence the limit of 2.9.
    box->transform()->SetPosition({5, 3, 0});
    Steps(1);
    EXPECT_NEAR(box->transform()->position().x, 5.0f, 1e-4f);
    EXPECT_GT(box->transform()->position().y, 2.9f);
    Steps(100);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, RestingBodySleepsAndAForceWakesIt) {
    MakeGround();
    GameObject* box = MakeBox("Box", {0, 0.5f, 0}, 1);
    auto* rb = box->GetComponent<Rigidbody>();
    Steps(200);
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 500, 0});
    // Checked before another step runs, so AddForce itself has to end the sleep.
    EXPECT_FALSE(rb->IsSleeping());
    Steps(5);
    EXPECT_GT(box->transform()->position().y, 0.55f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndCarriesOthers) {
    Physics::SetGravity(Vector3::zero());
    GameObject* pusher = MakeBox("Pusher", {0, 0, 0}, 1);
    auto* kin = pusher->GetComponent<Rigidbody>();
    kin->SetIsKinematic(true);
    GameObject* box = MakeBox("Box", {1.5f, 0, 0}, 1);
    for (int i = 0; i < 50; ++i) {
        // Moving 0.05 per step of 0.02 seconds is a speed of 2.5, which the body must derive from
        // the transform alone.
        pusher->transform()->SetPosition({0.05f * (i + 1), 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(kin->velocity().x, 2.5f, 1e-3f);
    EXPECT_NEAR(pusher->transform()->position().x, 2.5f, 1e-5f);
    // The pushed box was driven ahead of the kinematic one.
    EXPECT_GT(box->transform()->position().x, 3.4f);
    EXPECT_GT(box->GetComponent<Rigidbody>()->velocity().x, 1.0f);
}

TEST_F(RigidbodyTest, MovePositionOfAKinematicBody) {
    GameObject* go = MakeBox("Platform", {0, 0, 0}, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->MovePosition({0, 0, 1});
    Steps(1);
    EXPECT_EQ(go->transform()->position(), Vector3(0, 0, 1));
    // One unit covered within a single step of 0.02 seconds is a speed of 50.
    EXPECT_NEAR(rb->velocity().z, 50.0f, 1e-3f);
    Steps(1);
    // With no new target the body stands still, so the derived speed must drop to zero and not
    // linger.
    EXPECT_EQ(rb->velocity(), Vector3::zero());
}

TEST_F(RigidbodyTest, LayerMatrixLetsLayersPassThrough) {
    GameObject* ground = MakeGround();
    ground->layer = 9;
    GameObject* ghost = MakeBox("Ghost", {0, 2, 0}, 1);
    ghost->layer = 8;
    GameObject* solid = MakeBox("Solid", {3, 2, 0}, 1);
    Physics::IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped, as the pair has no order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Steps(100);
    // Two seconds of free fall carry the ghost far below -5, while the solid box shows that the
    // ground still stops others.
    EXPECT_LT(ghost->transform()->position().y, -5.0f);
    EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, SameInputsGiveTheSameSimulation) {
    auto run = [this](std::vector<Vector3>& out) {
        // Resetting first destroys the old runtime before the new one is built. Assigning directly
        // would construct the second while the first is still alive.
        runtime.reset();
        runtime = std::make_unique<Engine::Runtime>(Options());
        MakeGround();
        for (int i = 0; i < 10; ++i) {
            // The boxes form a leaning stack with different turns and masses from 1 to 10, so they
            // tumble against each other and a small difference would grow.
            GameObject* go = MakeBox("Box", {0.3f * i, 1.0f + 1.1f * i, 0.1f * i}, 1.0f + i);
            go->transform()->SetRotation(Quaternion::Euler(10.0f * i, 7.0f * i, 3.0f * i));
        }
        Steps(150);
        // Results are compared by index, so the lookup order must repeat between runs too. The
        // name check keeps other untagged objects out.
        for (GameObject* go : GameObject::FindGameObjectsWithTag("Untagged"))
            if (go->name == "Box") out.push_back(go->transform()->position());
    };
    std::vector<Vector3> a, b;
    run(a);
    run(b);
    // Guards the loop, since two empty lists would otherwise pass as equal.
    ASSERT_EQ(a.size(), 10u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Compared without a tolerance on purpose: equal input must give equal numbers, not merely
        // close ones.
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].z, b[i].z);
    }
}

}  // namespace
