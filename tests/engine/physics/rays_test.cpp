// Rays onto every collider kind: short and long, from inside, grazing, and through a body's compound shape,
// each against the exact answer worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace Engine;

namespace {

// Names the scenes that Build can set up. The last two put the target on a child of a body, beside
// another collider.
enum class Shape {
    Slab,
    WideSlab,
    TurnedCrate,
    Ball,
    Capsule,
    LyingCapsule,
    GroundMesh,
    BodyChildBox,
    BodyChildHull
};

// Builds the one shape a case casts at; returns the name of the object a hit must report.
std::string Build(Shape shape) {
    // For the body shapes the root is called "Body" and only the child "Target", so a hit credited
    // to the root, or to the sibling "Other", fails the name check.
    const bool body = shape == Shape::BodyChildBox || shape == Shape::BodyChildHull;
    GameObject* go = GameObject::Create(body ? "Body" : "Target");
    switch (shape) {
        case Shape::Slab:  // top face at y = 0
            go->transform()->SetPosition({0, -0.5f, 0});
            go->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
            break;
        case Shape::WideSlab:
            // Same top height as the slab but ten times as wide, so short rays can be tried about
            // 900 units from the centre.
            go->transform()->SetPosition({0, -0.5f, 0});
            go->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
            break;
        case Shape::TurnedCrate:  // a 2 m cube turned 45 degrees about y, centred at (0, 1, 10)
            go->transform()->SetPosition({0, 1, 10});
            // The turn points an edge of the cube at the origin, at z = 10 - √2, so a ray along +Z
            // meets a slanted face.
            go->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
            go->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
            break;
        case Shape::Ball:
            go->AddComponent<SphereCollider>()->SetRadius(0.5f);
            break;
        case Shape::Capsule: {  // upright, caps centred at y = 0.5 and 1.5
            go->transform()->SetPosition({0, 1, 0});
            auto* c = go->AddComponent<CapsuleCollider>();
            c->SetRadius(0.5f);
            // The height includes both caps: 2 - 2 × 0.5 leaves a straight part of 1, which puts
            // the cap centres 0.5 above and below the middle.
            c->SetHeight(2);
            break;
        }
        case Shape::LyingCapsule: {  // along x, caps centred at x = -1 and 1
            auto* c = go->AddComponent<CapsuleCollider>();
            c->SetRadius(0.5f);
            c->SetHeight(3);
            // Direction 0 is the x axis. The ends lie at x = ±1.5, half the height of 3.
            c->SetDirection(0);
            break;
        }
        case Shape::GroundMesh:  // two triangles at y = 0, facing up
            // The winding decides which side is the front: for 0, 2, 1 the cross product of the
            // edges points along +Y.
            go->AddComponent<MeshCollider>()->SetMesh(
                {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
            break;
        case Shape::BodyChildBox:
        case Shape::BodyChildHull: {
            // A kinematic body at (0, 0, 30) whose second child, 2 up, is a 1 m cube; the first child is a
            // sphere well away from the rays.
            go->transform()->SetPosition({0, 0, 30});
            go->AddComponent<Rigidbody>()->SetIsKinematic(true);
            // Comes first so that the target is not the body's first child shape. A hit that
            // picked the wrong child would return this object's name.
            GameObject* first = GameObject::Create("Other", go->transform());
            first->transform()->SetLocalPosition({5, 0, 0});
            first->AddComponent<SphereCollider>()->SetRadius(0.5f);
            GameObject* child = GameObject::Create("Target", go->transform());
            child->transform()->SetLocalPosition({0, 2, 0});
            if (shape == Shape::BodyChildBox) {
                child->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
            } else {
                auto* hull = child->AddComponent<MeshCollider>();
                // The eight corners describe the cube, while the index list holds a single
                // triangle. Once the mesh is convex the points alone make the shape, so the ray
                // from above still meets a full top face.
                hull->SetMesh({{-0.5f, -0.5f, -0.5f},
                               {0.5f, -0.5f, -0.5f},
                               {0.5f, 0.5f, -0.5f},
                               {-0.5f, 0.5f, -0.5f},
                               {-0.5f, -0.5f, 0.5f},
                               {0.5f, -0.5f, 0.5f},
                               {0.5f, 0.5f, 0.5f},
                               {-0.5f, 0.5f, 0.5f}},
                              {0, 1, 2});
                hull->SetConvex(true);
            }
            break;
        }
    }
    return "Target";
}

// One row of the table. When hits is false, distance and normal are not read. The direction need
// not have unit length, and distance is measured in world units, not in multiples of the
// direction.
struct RayCase {
    const char* name;
    Shape shape;
    Vector3 origin, direction;
    float maxDistance;
    bool hits;
    float distance;
    Vector3 normal;  // zero: not checked
    // Rows that leave this out get the default, and only the hull row widens it.
    float tolerance = 1e-4f;
};

// Must stay above kCases, which uses it: objects in one source file are initialised in the order
// they are defined.
const float kRoot2 = std::sqrt(2.0f);

// Off-centre rows follow from a 3-4-5 triangle. In BallOffCentre the ray runs 0.3 above the centre
// of a 0.5 ball, so it enters 0.4 before the centre: 2 - 0.4 = 1.6, with normal (-0.4, 0.3) / 0.5.
// TurnedCrateFace meets the 45 degree face 0.3 beside the edge, so 0.3 later than the edge: 10 -
// 1.414 + 0.3 = 8.886. Starting inside a solid is a miss, but starting exactly on the slab's top
// is a hit at distance 0.
const RayCase kCases[] = {
    {"SlabShortDown", Shape::Slab, {37.37f, 0.15f, -12.61f}, {0, -1, 0}, 0.3f, true, 0.15f, {0, 1, 0}},
    {"SlabShortDownNearTheEdge",
     Shape::Slab,
     {99.2f, 0.05f, -99.7f},
     {0, -1, 0},
     0.1f,
     true,
     0.05f,
     {0, 1, 0}},
    {"SlabLongDown", Shape::Slab, {-80.2f, 40, 60.7f}, {0, -1, 0}, 100, true, 40, {0, 1, 0}},
    {"SlabSlanted", Shape::Slab, {0, 1, 0}, {1, -1, 0}, 10, true, kRoot2, {0, 1, 0}},
    {"SlabOutOfReach", Shape::Slab, {0, 0.5f, 0}, {0, -1, 0}, 0.3f, false, 0, {}},
    {"SlabFromInsideDown", Shape::Slab, {3, -0.5f, 4}, {0, -1, 0}, 5, false, 0, {}},
    {"SlabFromInsideUp", Shape::Slab, {3, -0.01f, 4}, {0, 1, 0}, 5, false, 0, {}},
    {"SlabStartOnTheTop", Shape::Slab, {3, 0, 4}, {0, -1, 0}, 1, true, 0, {0, 1, 0}},
    {"SlabGrazingJustAbove", Shape::Slab, {-150, 0.001f, 0}, {1, 0, 0}, 400, false, 0, {}},
    {"SlabGrazingJustBelow", Shape::Slab, {-150, -0.001f, 0}, {1, 0, 0}, 400, true, 50, {-1, 0, 0}},
    {"SlabPointingAway", Shape::Slab, {0, 1, 0}, {0, 1, 0}, 100, false, 0, {}},
    {"WideSlabShortDown",
     Shape::WideSlab,
     {912.37f, 0.15f, -871.61f},
     {0, -1, 0},
     0.3f,
     true,
     0.15f,
     {0, 1, 0}},
    {"TurnedCrateFace",
     Shape::TurnedCrate,
     {0.3f, 1, 0},
     {0, 0, 1},
     20,
     true,
     10 - kRoot2 + 0.3f,
     {0.70710678f, 0, -0.70710678f}},
    {"BallLongDown", Shape::Ball, {0, 2, 0}, {0, -1, 0}, 1.6f, true, 1.5f, {0, 1, 0}},
    {"BallShortDown", Shape::Ball, {0, 0.6f, 0}, {0, -1, 0}, 0.2f, true, 0.1f, {0, 1, 0}},
    {"BallOffCentre", Shape::Ball, {-2, 0.3f, 0}, {1, 0, 0}, 5, true, 1.6f, {-0.8f, 0.6f, 0}},
    {"BallFromInside", Shape::Ball, {0, 0.1f, 0}, {1, 0, 0}, 5, false, 0, {}},
    {"BallGrazing", Shape::Ball, {-2, 0.5001f, 0}, {1, 0, 0}, 5, false, 0, {}},
    {"CapsuleSide", Shape::Capsule, {-3, 1, 0}, {1, 0, 0}, 5, true, 2.5f, {-1, 0, 0}},
    {"CapsuleSideOffCentre", Shape::Capsule, {-3, 1, 0.3f}, {1, 0, 0}, 5, true, 2.6f, {-0.8f, 0, 0.6f}},
    {"CapsuleTopLong", Shape::Capsule, {0, 5, 0}, {0, -1, 0}, 10, true, 3, {0, 1, 0}},
    {"CapsuleTopShort", Shape::Capsule, {0, 2.1f, 0}, {0, -1, 0}, 0.2f, true, 0.1f, {0, 1, 0}},
    {"CapsuleBottomCapFromBelow", Shape::Capsule, {0.3f, -2, 0}, {0, 1, 0}, 5, true, 2.1f, {0.6f, -0.8f, 0}},
    {"CapsuleFromInside", Shape::Capsule, {0, 1.7f, 0.2f}, {0, 0, 1}, 5, false, 0, {}},
    {"CapsuleGrazing", Shape::Capsule, {-3, 1, 0.5001f}, {1, 0, 0}, 5, false, 0, {}},
    {"LyingCapsuleEnd", Shape::LyingCapsule, {-4, 0, 0}, {1, 0, 0}, 5, true, 2.5f, {-1, 0, 0}},
    {"LyingCapsuleShortDown", Shape::LyingCapsule, {0.7f, 0.6f, 0}, {0, -1, 0}, 0.2f, true, 0.1f, {0, 1, 0}},
    {"MeshShortDown", Shape::GroundMesh, {37.37f, 0.15f, -12.61f}, {0, -1, 0}, 0.3f, true, 0.15f, {0, 1, 0}},
    {"MeshLongDown", Shape::GroundMesh, {-80.2f, 40, 60.7f}, {0, -1, 0}, 100, true, 40, {0, 1, 0}},
    {"MeshSlanted", Shape::GroundMesh, {0, 1, 0}, {1, -1, 0}, 10, true, kRoot2, {0, 1, 0}},
    {"MeshOutOfReach", Shape::GroundMesh, {0, 0.5f, 0}, {0, -1, 0}, 0.3f, false, 0, {}},
    {"MeshFromBelowMeetsTheBackFace", Shape::GroundMesh, {5, -2, 5}, {0, 1, 0}, 5, true, 2, {}},
    {"MeshGrazingJustAbove", Shape::GroundMesh, {-150, 0.001f, 0}, {1, 0, 0}, 400, false, 0, {}},
    {"BodyChildBoxTop", Shape::BodyChildBox, {0.2f, 10, 30.1f}, {0, -1, 0}, 20, true, 7.5f, {0, 1, 0}},
    {"BodyChildBoxFromInside", Shape::BodyChildBox, {0, 2, 30}, {0, -1, 0}, 20, false, 0, {}},
    // A convex hull keeps Bullet's 1 cm margin outside its points, and collides there too.
    {"BodyChildHullTop",
     Shape::BodyChildHull,
     {0.2f, 10, 30.1f},
     {0, -1, 0},
     20,
     true,
     7.49f,
     {0, 1, 0},
     1e-3f},
};

// PhysicsFixture already brings the googletest base class, so only the parameter interface is
// added. TestWithParam would bring in that base a second time.
class Rays : public PhysicsTest::PhysicsFixture, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Rays, MeetTheShapeWhereItIs) {
    const RayCase& c = GetParam();
    const std::string expected = Build(c.shape);
    RaycastHit hit;
    const bool hits = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance);
    // An assertion that stops the test, because the hit fields below mean nothing when the outcome
    // is wrong.
    ASSERT_EQ(hits, c.hits);
    // Every hit query agrees with the nearest-hit one.
    const auto all = Physics::RaycastAll(c.origin, c.direction, c.maxDistance);
    // Exactly one entry, also for the body shapes: their second collider is off the ray and must
    // not be listed.
    ASSERT_EQ(all.size(), c.hits ? 1u : 0u);
    if (!c.hits) return;
    EXPECT_EQ(hit.collider->gameObject()->name, expected);
    EXPECT_NEAR(hit.distance, c.distance, c.tolerance);
    // The direction is normalised because some rows slant. For SlabSlanted, (0, 1, 0) plus √2
    // along (0.707, -0.707, 0) gives (1, 0, 0).
    const Vector3 point = c.origin + c.direction.normalized() * c.distance;
    EXPECT_NEAR(hit.point.x, point.x, c.tolerance);
    EXPECT_NEAR(hit.point.y, point.y, c.tolerance);
    EXPECT_NEAR(hit.point.z, point.z, c.tolerance);
    // MeshFromBelowMeetsTheBackFace uses this way out: it checks where the ray lands but leaves
    // the side of the normal open.
    if (c.normal != Vector3::zero()) {
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
    }
    EXPECT_NEAR(all.front().distance, hit.distance, 1e-6f);
    EXPECT_EQ(all.front().collider, hit.collider);
}

// Runs the test once per row, so a new row in kCases needs no other change.
INSTANTIATE_TEST_SUITE_P(Table, Rays, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RayCase>& info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
