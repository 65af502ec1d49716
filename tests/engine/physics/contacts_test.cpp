/*
 * Checks which contact and trigger callbacks reach which objects, and how colliders attach to
 * bodies as components come and go. Each test builds a small scene, runs a number of 0.02 s frames
 * chosen so that the motion has surely reached the state of interest, and then compares the
 * recorded events. Several tests change the scene between two runs of steps, so the order of steps
 * and checks is part of what they prove.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

using ContactsTest = PhysicsFixture;

TEST_F(ContactsTest, DroppedBoxRaisesOneCollisionEnterWithItsImpact) {
    GameObject* ground = MakeGround();
    auto* groundProbe = ground->AddComponent<Probe>();
    GameObject* box = MakeBox("Box", {0, 1.5f, 0}, 2);  // its bottom one unit above the ground
    auto* probe = box->AddComponent<Probe>();
    // The fall of one unit takes about 0.45 s, or 23 steps. The rest of the 3 s lets the box
    // settle, so a contact that flickered at rest would show up as extra enters or exits.
    Steps(150);
    // Must stop the test on failure, because front() below is undefined on an empty list.
    ASSERT_EQ(probe->Count("CollisionEnter"), 1);
    EXPECT_EQ(probe->Count("CollisionExit"), 0);
    const Collision& c = probe->events.front().collision;
    EXPECT_EQ(c.collider, ground->GetComponent<BoxCollider>());
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.gameObject(), ground);
    // Falling one unit: about sqrt(2 g) = 4.43 u/s at impact, stopped by an impulse of about m v upward.
    EXPECT_NEAR(c.relativeVelocity.magnitude(), 4.43f, 0.5f);
    // The velocity is expected as this object's own relative to the other: the falling box sees a
    // negative y.
    EXPECT_LT(c.relativeVelocity.y, 0.0f);
    // With m v = 2 * 4.43 = 8.86, the impulse may lie between about 4.4 and 14.2, which leaves
    // room for how the solver spreads the stop over steps.
    EXPECT_GT(c.impulse.y, 0.5f * 2 * 4.43f);
    EXPECT_LT(c.impulse.magnitude(), 1.6f * 2 * 4.43f);
    // The ground hears the same contact from its side.
    ASSERT_EQ(groundProbe->Count("CollisionEnter"), 1);
    EXPECT_EQ(groundProbe->events.front().collision.rigidbody, box->GetComponent<Rigidbody>());
    // Both sides must report equal and opposite impulses.
    EXPECT_NEAR(groundProbe->events.front().collision.impulse.y, -c.impulse.y, 1e-4f);
}

// Removes whatever it touches at once.
class Eraser : public Behaviour {
public:
    // Runs while the contact is still being reported, so the other object, its collider and its
    // probe go away before the engine has finished with the pair.
    void OnCollisionEnter(const Collision& c) override { Object::DestroyImmediate(c.gameObject()); }
};

TEST_F(ContactsTest, ACallbackMayDestroyTheOtherSideOnTheSpot) {
    // Mass 0 gives the mine no body, so it hangs in place with its top at 0.5, half a unit below
    // the box.
    GameObject* mine = MakeBox("Mine", {0, 0, 0}, 0, {4, 1, 4});
    // A handle, because a raw pointer would dangle once the mine is destroyed; the handle can
    // still be tested afterwards.
    Handle<Probe> mineProbe = mine->AddComponent<Probe>();
    GameObject* box = MakeBox("Box", {0, 1.5f, 0}, 1);
    box->AddComponent<Eraser>();
    // The box needs about 16 steps to reach the mine. If the mine stayed, the box would rest on it
    // at y = 1, so a height below -1 proves that it is gone from the simulation too.
    Steps(60);
    EXPECT_FALSE(mineProbe);
    // With the mine gone the box falls on.
    EXPECT_LT(box->transform()->position().y, -1.0f);
}

TEST_F(ContactsTest, BodiesCollideWithMassesAndExitWhenTheyPart) {
    Physics::SetGravity(Vector3::zero());
    GameObject* light = MakeBox("Light", {0, 0, 0}, 1);
    GameObject* heavy = MakeBox("Heavy", {3, 0, 0}, 10);
    light->GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    auto* probe = light->AddComponent<Probe>();
    // The facing sides start 2 units apart, at x = 0.5 and 2.5, so at 5 u/s they meet after 0.4 s,
    // or 20 steps.
    Steps(60);
    ASSERT_EQ(probe->Count("CollisionEnter"), 1);
    // Refers into the probe's vector, so it must not be read after further steps, which may append
    // events and move the storage.
    const Collision& c = probe->events.front().collision;
    EXPECT_EQ(c.rigidbody, heavy->GetComponent<Rigidbody>());
    EXPECT_EQ(c.rigidbody->mass(), 10.0f);
    EXPECT_NEAR(c.relativeVelocity.x, 5.0f, 1e-3f);
    // Without bounce both end up moving together, then nothing pulls them apart; push them apart.
    light->GetComponent<Rigidbody>()->SetVelocity({-5, 0, 0});
    Steps(20);
    EXPECT_EQ(probe->Count("CollisionExit"), 1);
}

TEST_F(ContactsTest, ChildColliderMessagesReachTheBodyObject) {
    MakeGround();
    GameObject* root = GameObject::Create("Root");
    root->transform()->SetPosition({0, 2, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    GameObject* part = GameObject::Create("Part", root->transform());
    auto* partCollider = part->AddComponent<SphereCollider>();
    // One probe on the body's object and one on the collider's child object: a single contact has
    // to reach both, once each.
    auto* rootProbe = root->AddComponent<Probe>();
    auto* partProbe = part->AddComponent<Probe>();
    Steps(60);
    EXPECT_EQ(partCollider->attachedRigidbody(), rb);
    EXPECT_EQ(rootProbe->Count("CollisionEnter"), 1);
    EXPECT_EQ(partProbe->Count("CollisionEnter"), 1);
}

TEST_F(ContactsTest, TriggerReportsEnterAndExitOfAPassingBody) {
    Physics::SetGravity(Vector3::zero());
    GameObject* zone = GameObject::Create("Zone");
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetSize({2, 2, 2});
    auto* zoneProbe = zone->AddComponent<Probe>();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({-5, 0, 0});
    auto* ballCollider = ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>()->SetVelocity({10, 0, 0});
    auto* ballProbe = ball->AddComponent<Probe>();
    // The ball covers 0.2 units per step, so 25 steps bring its centre from x = -5 to 0, the
    // middle of the zone, which spans -1 to 1.
    Steps(25);
    EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 1);
    EXPECT_EQ(zoneProbe->Count("TriggerExit"), 0);
    EXPECT_EQ(ballProbe->Count("TriggerEnter"), 1);
    EXPECT_EQ(zoneProbe->events.front().other, ballCollider);
    EXPECT_EQ(ballProbe->events.front().other, trigger);
    // The ball was not slowed: a trigger has no contact response.
    EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().x, 10.0f, 1e-4f);
    // Another 5 units take the ball to x = 5, well outside the zone.
    Steps(25);
    EXPECT_EQ(zoneProbe->Count("TriggerExit"), 1);
    EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 1);
}

// One way to take the ball out of the zone. The plain function pointer accepts the lambdas below
// because they capture nothing.
struct RemovalCase {
    const char* name;
    void (*remove)(GameObject* ball);
};

class TriggerRemoval : public PhysicsFixture, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(TriggerRemoval, ExitWhenTheBodyInsideGoesAway) {
    GameObject* zone = GameObject::Create("Zone");
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetSize({4, 4, 4});
    auto* zoneProbe = zone->AddComponent<Probe>();
    GameObject* ball = GameObject::Create("Ball");
    auto* ballCollider = ball->AddComponent<SphereCollider>();
    // Kinematic, so gravity does not pull the ball out of the zone; an exit can then come only
    // from the removal.
    ball->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Steps(3);
    ASSERT_EQ(zoneProbe->Count("TriggerEnter"), 1);
    GetParam().remove(ball);
    // A single frame has to be enough for the exit, whichever way the ball went.
    Steps(1);
    ASSERT_EQ(zoneProbe->Count("TriggerExit"), 1);
    // The pointer is only compared, not followed, since in the Destroyed case the collider is
    // being removed.
    EXPECT_EQ(zoneProbe->events.back().other, ballCollider);
    // Further frames must not report the same exit again.
    Steps(5);
    EXPECT_EQ(zoneProbe->Count("TriggerExit"), 1);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerRemoval,
    ::testing::Values(RemovalCase{"Destroyed", [](GameObject* b) { Object::Destroy(b); }},
                      RemovalCase{"Deactivated", [](GameObject* b) { b->SetActive(false); }},
                      RemovalCase{
                          "ColliderDisabled",
                          [](GameObject* b) { b->GetComponent<SphereCollider>()->SetEnabled(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, TriggersNeedABodyOnOneSide) {
    GameObject* zone = GameObject::Create("Zone");
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetSize({4, 4, 4});
    auto* zoneProbe = zone->AddComponent<Probe>();
    GameObject* post = GameObject::Create("Post");
    post->AddComponent<BoxCollider>();
    Steps(5);
    // The two boxes overlap from the start, so the missing events come from neither side having a
    // body.
    EXPECT_EQ(zoneProbe->events.size(), 0u);
    // Carried by a kinematic body, the zone sees the fixed post.
    zone->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Steps(2);
    EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 1);
    EXPECT_EQ(zoneProbe->events.front().other, post->GetComponent<BoxCollider>());
}

TEST_F(ContactsTest, ABodyAddedAtRunTimeTakesOverAndItsRemovalIsDeferred) {
    MakeGround();
    GameObject* crate = MakeBox("Crate", {0, 3, 0}, 0);
    Steps(10);
    EXPECT_EQ(crate->transform()->position().y, 3.0f);
    auto* rb = crate->AddComponent<Rigidbody>();
    // Read with no step in between: the attachment has to change as soon as the body is added.
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    // The 2.5 unit drop takes about 0.7 s; the remaining steps let the crate come to rest with its
    // centre at 0.5.
    Steps(100);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
    // Lifted and let go: Destroy waits for the end of the frame, so this frame's steps still move it.
    rb->SetVelocity({0, 10, 0});
    Object::Destroy(rb);
    Steps(1);
    const float y = crate->transform()->position().y;
    // One step at nearly 10 u/s lifts the crate by about 0.2, from 0.5 to 0.7, so 0.6 shows that
    // the body still moved it.
    EXPECT_GT(y, 0.6f);
    EXPECT_EQ(crate->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    Steps(20);
    // Exact equality holds because nothing moves the crate any more; a body still at work would
    // have carried it on upwards.
    EXPECT_EQ(crate->transform()->position().y, y);
    // The collider is a fixed object again: rays and other bodies meet it where it stands.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, crate->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
}

TEST_F(ContactsTest, CompoundFollowsItsCollidersBeingSwitched) {
    Physics::SetGravity(Vector3::zero());
    GameObject* root = GameObject::Create("Root");
    auto* rb = root->AddComponent<Rigidbody>();
    GameObject* left = GameObject::Create("Left", root->transform());
    left->transform()->SetLocalPosition({-2, 0, 0});
    auto* leftBox = left->AddComponent<BoxCollider>();
    GameObject* right = GameObject::Create("Right", root->transform());
    right->transform()->SetLocalPosition({2, 0, 0});
    auto* rightBox = right->AddComponent<BoxCollider>();
    // An inner body keeps its own colliders.
    GameObject* inner = GameObject::Create("Inner", right->transform());
    inner->transform()->SetLocalPosition({0, 5, 0});
    auto* innerBox = inner->AddComponent<BoxCollider>();
    auto* innerBody = inner->AddComponent<Rigidbody>();
    Steps(1);
    // The left and right boxes balance at 0. Had the inner box at (2, 5, 0) been counted too, the
    // centre would be off in both x and y.
    EXPECT_EQ(rb->centerOfMass(), Vector3::zero());
    EXPECT_EQ(leftBox->attachedRigidbody(), rb);
    EXPECT_EQ(rightBox->attachedRigidbody(), rb);
    EXPECT_EQ(innerBox->attachedRigidbody(), innerBody);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-2, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, leftBox);
    EXPECT_EQ(hit.rigidbody(), rb);
    leftBox->SetEnabled(false);
    // No step runs between the switch and these checks, so both the ray query and the centre of
    // mass must follow at once. With only the right box left, the centre is at x = 2.
    EXPECT_FALSE(Physics::Raycast({-2, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(rb->centerOfMass(), Vector3(2, 0, 0));
    leftBox->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({-2, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(rb->centerOfMass(), Vector3::zero());
}

}  // namespace
