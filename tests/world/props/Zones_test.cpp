/*
 * Puts bodies and scenery into two kinds of trigger zone in a running physics world and checks who
 * is killed, removed, pushed or left alone. Each fixture builds on the shared ground; one places
 * its zone during setup, while the other lets a test choose the zone's turn and axis. The tests
 * then advance frames, since the effects come from the simulation and not from a direct call.
 * Table tests destroy what they made and run one more frame before the next case uses the same
 * spot.
 */
#include <gtest/gtest.h>

#include "tests/world/props/PropsFixture.h"
#include "world/props/KillZone.h"
#include "world/props/PushBackZone.h"

using Engine::Vector3;
using Keltra::Props::KillZone;
using Keltra::Props::PushBackZone;
using PropsTest::RecordingUnit;

namespace {

class ZonesTest : public PropsTest::PropsTest {
protected:
    // A 6 x 2 x 6 kill zone lying on the ground at the origin.
    void SetUp() override {
        PropsTest::SetUp();
        // Centred at height 1 and 2 high, the zone reaches from the ground to height 2, so a body
        // released at height 4 has to fall into it.
        Box("Pit", {0, 1, 0}, {6, 2, 6}, true)->AddComponent<KillZone>();
    }
};

}  // namespace

TEST_F(ZonesTest, UnitsDieWithOtherAndLoosePropsAreRemoved) {
    struct Case {
        const char* what;
        bool unit;
        bool colliderOnChild;
    };
    const Case cases[] = {
        {"unit", true, false},
        {"unit whose collider sits on a child", true, true},
        {"loose prop", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::GameObject* root = Engine::GameObject::Create(c.what);
        root->transform()->SetPosition({0, 4, 0});
        root->AddComponent<Engine::Rigidbody>();
        Engine::GameObject* shape =
            c.colliderOnChild ? Engine::GameObject::Create("Shape", root->transform()) : root;
        shape->AddComponent<Engine::BoxCollider>();
        auto* unit = c.unit ? root->AddComponent<RecordingUnit>() : nullptr;
        // Handles can be tested after their object is destroyed, which a raw pointer does not
        // allow.
        Engine::Handle<Engine::GameObject> rootHandle(root), shapeHandle(shape);

        Frames(60);  // falls into the zone
        if (c.unit) {
            // Stops the test here if the unit's object is gone, because the next lines read
            // through the raw `unit` pointer. A killed unit must still exist: the zone reports the
            // kill and leaves removal to others.
            ASSERT_TRUE(rootHandle);
            EXPECT_EQ(unit->kills, 1);
            EXPECT_EQ(unit->killInstigator, "Other");
            EXPECT_EQ(unit->killSource, "Other");
            Engine::Object::Destroy(root);
            Frames(1);
        } else {
            EXPECT_FALSE(shapeHandle);
        }
    }
}

TEST_F(ZonesTest, StaticSceneryTouchingTheZoneStays) {
    // The wall spans x from 2.5 to 3.5 and the zone ends at 3, so they overlap by half a unit.
    // Neither the wall nor the ground has a Rigidbody, which is what sets them apart from the
    // loose prop above.
    Engine::Handle<Engine::GameObject> wall(Box("Wall", {3, 1, 0}, {1, 2, 6}));
    Engine::Handle<Engine::GameObject> ground(Engine::GameObject::Find("Ground"));
    Frames(30);
    EXPECT_TRUE(wall);
    EXPECT_TRUE(ground);
}

namespace {

class PushBackZoneTest : public PropsTest::PropsTest {
protected:
    // A 10 x 4 x 10 zone at (30, 2, 0), turned by `yaw`.
    PushBackZone* Zone(float yaw, Vector3 axis) {
        Engine::GameObject* go = Box("Wall", {30, 2, 0}, {10, 4, 10}, true);
        go->transform()->SetRotation(Engine::Quaternion::Euler(0, yaw, 0));
        auto* zone = go->AddComponent<PushBackZone>();
        zone->pushBackAxis = axis;
        zone->pushBackForce = 3000.0f;
        // Awake ran inside AddComponent with the default axis; run the authored one through it again.
        zone->Awake();
        return zone;
    }
};

}  // namespace

TEST_F(PushBackZoneTest, BodiesArePushedAlongTheAxisOrTheZonesForwardWhenItIsZero) {
    struct Case {
        const char* what;
        float yaw;
        Vector3 axis;
        Vector3 expected;
    };
    // A yaw of 90 turns the forward direction from +Z to +X, so the first two cases differ only in
    // how the zone is turned.
    const Case cases[] = {
        {"zero axis, zone facing +X", 90.0f, Vector3::zero(), Vector3::right()},
        {"zero axis, zone facing +Z", 0.0f, Vector3::zero(), Vector3::forward()},
        {"authored axis -X", 0.0f, Vector3::left(), Vector3::left()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PushBackZone* zone = Zone(c.yaw, c.axis);
        // Awake writes the resolved direction back into the field, so a zero axis reads as the
        // zone's forward afterwards.
        EXPECT_NEAR(Vector3::Distance(zone->pushBackAxis, c.expected), 0.0f, 1e-4f);
        Engine::Rigidbody* body = Body("Crate", {30, 0.25f, 0});
        const Vector3 start = body->transform()->position();
        Frames(20);
        Vector3 moved = body->transform()->position() - start;
        moved.y = 0.0f;  // it settles on the ground meanwhile
        EXPECT_GT(Vector3::Dot(moved, c.expected), 0.5f);
        // Removing the part along the expected axis leaves the sideways drift. A move of (0.8, 0,
        // 0.03) with +X expected leaves 0.03, which passes.
        EXPECT_NEAR((moved - c.expected * Vector3::Dot(moved, c.expected)).magnitude(), 0.0f, 0.05f);
        Engine::Object::Destroy(zone->gameObject());
        Engine::Object::Destroy(body->gameObject());
        Frames(1);
    }
}

TEST_F(PushBackZoneTest, ABodyDestroyedInsideLeavesTheList) {
    PushBackZone* zone = Zone(0.0f, Vector3::right());
    Engine::Rigidbody* first = Body("First", {28, 0.25f, 0});
    // Three units away from the first along z, so the two crates do not touch and each is pushed
    // on its own.
    Engine::Rigidbody* second = Body("Second", {28, 0.25f, 3});
    Frames(2);
    ASSERT_EQ(zone->currentlyPushedRigidbodies().size(), 2u);
    EXPECT_TRUE(zone->coroutineRunning());

    Engine::Object::Destroy(first->gameObject());
    Frames(3);
    ASSERT_EQ(zone->currentlyPushedRigidbodies().size(), 1u);
    EXPECT_EQ(zone->currentlyPushedRigidbodies().front().Get(), second);
    const float x = second->transform()->position().x;
    Frames(5);
    EXPECT_GT(second->transform()->position().x, x);  // the rest are still pushed
}

TEST_F(PushBackZoneTest, ABodyThatLeavesIsNoLongerPushed) {
    PushBackZone* zone = Zone(0.0f, Vector3::right());
    Engine::Rigidbody* body = Body("Crate", {28, 0.25f, 0});
    Frames(2);
    ASSERT_EQ(zone->currentlyPushedRigidbodies().size(), 1u);
    // The zone's near face is at x = 25, so this places the body well outside without destroying
    // it.
    body->transform()->SetPosition({0, 0.25f, 0});
    Frames(3);
    EXPECT_TRUE(zone->currentlyPushedRigidbodies().empty());
}
