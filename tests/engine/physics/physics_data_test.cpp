/*
 * Checks physics set up from data instead of by hand: bodies and colliders read from a JSON
 * template, a ground built from a triangle list, and the table of layer names. The template test
 * goes on to copy the live object, and the mesh test runs the simulation to see that boxes, wheels
 * and rays all meet the same surface.
 */
#include <gtest/gtest.h>

#include "engine/data/Template.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

using PhysicsDataTest = PhysicsFixture;

TEST_F(PhysicsDataTest, TemplatesAuthorBodiesCollidersAndWheels) {
    // The root alone has a Rigidbody; the door, wheel and pole sit on child objects without one,
    // so each of them is expected to attach to the cart's.
    auto t = Template::FromJson(Json::parse(R"({
        "name": "Cart", "layer": 8, "position": [0, 0.45, 0],
        "components": [
            {"type": "Rigidbody", "mass": 1000, "drag": 0.5, "angularDrag": 0.2, "freezeRotation": false},
            {"type": "BoxCollider", "center": [0, 0.2, 0], "size": [1.8, 0.5, 4],
             "material": {"name": "Metal plate", "friction": 0.4}}
        ],
        "children": [
            {"name": "Door", "position": [1.2, 0, 0],
             "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 1.5}]},
            {"name": "Wheel", "position": [0, 0, 1.3],
             "components": [{"type": "WheelCollider", "radius": 0.35, "suspensionDistance": 0.25,
                             "suspensionSpring": {"spring": 30000, "damper": 4000, "targetPosition": 0.4}}]},
            {"name": "Pole", "position": [0, 1, -1.5],
             "components": [{"type": "CapsuleCollider", "radius": 0.1, "height": 1.5, "direction": 1}]}
        ]})"));
    GameObject* cart = Instantiate(*t);
    auto* rb = cart->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass(), 1000.0f);
    EXPECT_EQ(rb->drag(), 0.5f);
    EXPECT_EQ(rb->angularDrag(), 0.2f);
    auto* box = cart->GetComponent<BoxCollider>();
    EXPECT_EQ(box->size(), Vector3(1.8f, 0.5f, 4));
    EXPECT_EQ(box->material().name, "Metal plate");
    EXPECT_EQ(box->material().friction, 0.4f);
    auto* door = cart->transform()->Find("Door")->gameObject()->GetComponent<SphereCollider>();
    EXPECT_TRUE(door->isTrigger());
    EXPECT_EQ(door->radius(), 1.5f);
    // A trigger belongs to the parent's body just as a solid collider does.
    EXPECT_EQ(door->attachedRigidbody(), rb);
    auto* wheel = cart->transform()->Find("Wheel")->gameObject()->GetComponent<WheelCollider>();
    EXPECT_EQ(wheel->suspensionDistance, 0.25f);
    EXPECT_EQ(wheel->suspensionSpring.spring, 30000.0f);
    EXPECT_EQ(wheel->suspensionSpring.targetPosition, 0.4f);
    EXPECT_EQ(wheel->attachedRigidbody(), rb);
    auto* pole = cart->transform()->Find("Pole")->gameObject()->GetComponent<CapsuleCollider>();
    EXPECT_EQ(pole->height(), 1.5f);
    EXPECT_EQ(pole->attachedRigidbody(), rb);

    // A copy made from the live object carries the same physics.
    GameObject* copy = Instantiate(cart);
    EXPECT_EQ(copy->GetComponent<Rigidbody>()->mass(), 1000.0f);
    EXPECT_EQ(copy->GetComponent<BoxCollider>()->material().name, "Metal plate");
    // Looks at a child as well, so the copy has to cover the whole hierarchy and not just the
    // root's components.
    EXPECT_EQ(copy->transform()->Find("Wheel")->gameObject()->GetComponent<WheelCollider>()->radius, 0.35f);
}

TEST_F(PhysicsDataTest, TriangleMeshGroundCarriesBodiesAndWheels) {
    // A 40 × 40 ground of 8 × 8 quads.
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    // Quads per side; each row therefore has n + 1 = 9 vertices, 5 units apart, which makes 81
    // vertices and 128 triangles.
    const int n = 8;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) vertices.push_back({-20.0f + 40.0f * x / n, 0, -20.0f + 40.0f * z / n});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Index of the quad's corner with the lowest x and z. For x = 1, z = 0 it is 1, and
            // the triangles are (1, 10, 2) and (2, 10, 11).
            const int i = z * (n + 1) + x;
            // Both triangles list their corners in the order that makes the cross product of their
            // edges point up, towards +y. Swapping two indices would turn that face downwards.
            triangles.insert(triangles.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
        }
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<MeshCollider>()->SetMesh(vertices, triangles);
    GameObject* box = MakeBox("Box", {3, 2, 3}, 5);
    Car car = MakeCar({-5, 0.45f, -5});
    // Two seconds let the box finish its 1.5 unit drop and the car settle on its suspension before
    // either is checked.
    Steps(100);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
    for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->isGrounded());
    car.Drive(400);
    Steps(100);
    // A total of 800 at a radius of 0.35 pushes with about 2290, or 2.3 u/s² on 1000 kg. That
    // gives at most about 4.6 u/s after 2 s, so 2 leaves room for drag and other losses.
    EXPECT_GT(car.Speed(), 2.0f);
    RaycastHit hit;
    // The point (10, 10) is a grid vertex, since -20 + 6 * 5 = 10, so the ray must not slip
    // through where several triangles meet.
    ASSERT_TRUE(Physics::Raycast({10, 5, 10}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider->gameObject(), ground);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
}

TEST_F(PhysicsDataTest, LayerNames) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Nothing by this name"), -1);
    LayerMask::SetLayerName(9, "Vehicle");
    EXPECT_EQ(LayerMask::LayerToName(9), "Vehicle");
    // The unknown name adds no bit and does not spoil the others: the mask is 1 + 512 = 513.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Vehicle", "Unknown"}), (1 << 0) | (1 << 9));
    EXPECT_EQ(Physics::DefaultRaycastLayers & Physics::IgnoreRaycastLayer, 0);
    // Replaces "Vehicle" on layer 9, because the name was set through a static call and not on an
    // object that goes away with the test.
    LayerMask::SetLayerName(9, "");
}

}  // namespace
