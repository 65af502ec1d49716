/*
 * Puts questions to the physics scene without relying on simulation: rays, sphere sweeps, overlaps
 * and yes/no checks. A test places a few colliders at known spots, queries them, and compares the
 * collider, distance, point or normal with numbers worked out by hand. Freshly created objects are
 * queried with no step in between. After moving an object or changing its layer, a test calls
 * SyncTransforms or Steps before asking again, while switching an object on or off must show at
 * once. The last test drops a grid of short rays onto one large slab.
 */
#include <gtest/gtest.h>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Has no tie to the component classes. Target alone joins the two, so a lookup by this type must
// find the component through its second base.
struct IShootable {
    virtual ~IShootable() = default;
};
class Target : public Behaviour, public IShootable {};

class QueriesTest : public PhysicsFixture {
protected:
    // The box is 0.2 thick and centred on z, so a ray along +Z meets it at z - 0.1: a wall at 5 is
    // hit at 4.9. The layer is set before the collider is added.
    GameObject* Wall(const std::string& name, float z, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->SetPosition({0, 0, z});
        go->AddComponent<BoxCollider>()->SetSize({4, 4, 0.2f});
        return go;
    }
};

// With the ray starting at z = -1, the expected distances are 2.9 (Near), 5.9 (Mid), 8 (Sheet) and
// 9.9 (Far).
TEST_F(QueriesTest, RaycastAllIsSortedByDistanceWithOneHitPerCollider) {
    // Built far to near, so the order cannot come from creation.
    GameObject* far = Wall("Far", 9);
    GameObject* mid = Wall("Mid", 5);
    GameObject* near = Wall("Near", 2);
    // A two-sided triangle mesh: a ray through it meets two triangles but one collider.
    GameObject* sheet = GameObject::Create("Sheet");
    sheet->transform()->SetPosition({0, 0, 7});
    auto* mesh = sheet->AddComponent<MeshCollider>();
    // The last six indices repeat the first two triangles with reversed winding, which gives the
    // sheet its second side. The ray passes through the sheet's centre, on the diagonal from
    // vertex 0 to vertex 2 that the triangles share, so the count of 4 below also proves that
    // several touched triangles merge into one hit.
    mesh->SetMesh({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}}, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
    const auto hits = Physics::RaycastAll({0, 0, -1}, Vector3::forward(), 20);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider->gameObject(), near);
    EXPECT_EQ(hits[1].collider->gameObject(), mid);
    EXPECT_EQ(hits[2].collider->gameObject(), sheet);
    EXPECT_EQ(hits[3].collider->gameObject(), far);
    EXPECT_NEAR(hits[0].distance, 2.9f, 1e-3f);
    EXPECT_EQ(hits[0].point, Vector3(0, 0, 1.9f));
    EXPECT_EQ(hits[0].normal, Vector3(0, 0, -1));
    EXPECT_NEAR(hits[2].distance, 8.0f, 1e-3f);
    // The caller's buffer takes the nearest ones.
    RaycastHit buffer[2];
    // Four colliders lie on the ray, but the result is the number of entries written, capped by
    // the buffer size of 2.
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, -1}, Vector3::forward(), buffer, 2, 20), 2);
    EXPECT_EQ(buffer[0].collider->gameObject(), near);
    EXPECT_EQ(buffer[1].collider->gameObject(), mid);
    RaycastHit closest;
    ASSERT_TRUE(Physics::Raycast({0, 0, -1}, Vector3::forward(), closest, 20));
    EXPECT_EQ(closest.collider->gameObject(), near);
    // The nearest face is 2.9 away, so a reach of 2.5 ends short of it.
    EXPECT_FALSE(Physics::Raycast({0, 0, -1}, Vector3::forward(), 2.5f));
}

TEST_F(QueriesTest, ARayStartingInsideAColliderDoesNotReportIt) {
    struct Shape {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*add)(GameObject*);
    } shapes[] = {{"Box",
                   [](GameObject* g) {
                       g->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
                   }},
                  {"Sphere", [](GameObject* g) { g->AddComponent<SphereCollider>()->SetRadius(1); }},
                  {"Capsule", [](GameObject* g) { g->AddComponent<CapsuleCollider>(); }},
                  {"BodyPart", [](GameObject* g) {
                       // Same box as the first case, but owned by a kinematic body, so the rule is
                       // also tested for a collider that belongs to a Rigidbody.
                       g->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
                       g->AddComponent<Rigidbody>()->SetIsKinematic(true);
                   }}};
    GameObject* wall = Wall("Wall", 5);
    for (const Shape& s : shapes) {
        GameObject* self = GameObject::Create(s.name);
        s.add(self);
        RaycastHit hit;
        // The origin lies inside the shape but off its centre, and the wall's near face at z = 4.9
        // is the first surface that may count.
        ASSERT_TRUE(Physics::Raycast({0, 0, 0.2f}, Vector3::forward(), hit, 20)) << s.name;
        EXPECT_EQ(hit.collider->gameObject(), wall) << s.name;
        const auto all = Physics::RaycastAll({0, 0.1f, 0}, Vector3::forward(), 20);
        ASSERT_EQ(all.size(), 1u) << s.name;
        EXPECT_EQ(all[0].collider->gameObject(), wall) << s.name;
        // From outside the same collider is hit as usual.
        ASSERT_TRUE(Physics::Raycast({0, 0, -3}, Vector3::forward(), hit, 20)) << s.name;
        EXPECT_EQ(hit.collider->gameObject(), self) << s.name;
        // Removes the shape before the next one is built at the same place. Left alive, it would
        // overlap its successor, and the outside ray could report the wrong object.
        Object::DestroyImmediate(self);
    }
}

// Along the ray from z = -5 stand the car, its child door, the trigger zone, the water and the
// wall. The casts peel them off one filter at a time, so the object that is hit shows which filter
// worked.
TEST_F(QueriesTest, FiltersLayersTriggersAndTheCallersOwnHierarchy) {
    GameObject* car = GameObject::Create("Car");
    car->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    GameObject* door = GameObject::Create("Door", car->transform());
    door->transform()->SetLocalPosition({0, 0, 2.5f});
    auto* doorBox = door->AddComponent<BoxCollider>();
    GameObject* zone = GameObject::Create("Zone");
    zone->transform()->SetPosition({0, 0, 4});
    auto* zoneBox = zone->AddComponent<BoxCollider>();
    zoneBox->SetIsTrigger(true);
    GameObject* water = Wall("Water", 6, 4);
    GameObject* wall = Wall("Wall", 8);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->gameObject(), car);
    // Passing car leaves out its child door as well, and Ignore drops the zone, so the water on
    // layer 4 is the first one left.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, Vector3::forward(), hit, 100, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore, car));
    EXPECT_EQ(hit.collider->gameObject(), water);
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, Vector3::forward(), hit, 100, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Collide, car));
    EXPECT_EQ(hit.collider, zoneBox);
    // ~(1 << 4) sets all layer bits except bit 4, which removes the water and lets the ray reach
    // the wall.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, Vector3::forward(), hit, 100, ~(1 << 4),
                                 QueryTriggerInteraction::Ignore, car));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    // "Ignore Raycast" objects are left out by the default mask only.
    wall->layer = LayerMask::kIgnoreRaycast;
    Physics::SyncTransforms();
    // The wall's near face is at 7.9, only 0.4 ahead and well within the reach of 5, so the mask
    // alone decides between this miss and the hit below.
    EXPECT_FALSE(Physics::Raycast({0, 0, 7.5f}, Vector3::forward(), 5));
    EXPECT_TRUE(Physics::Raycast({0, 0, 7.5f}, Vector3::forward(), 5, Physics::AllLayers));
    // The sphere spans z = 2.4 to 2.6, past the car's own box, which ends at z = 2.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 2.5f}, 0.1f).size(), 1u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 2.5f}, 0.1f).front(), doorBox);
    EXPECT_TRUE(
        Physics::OverlapSphere({0, 0, 2.5f}, 0.1f, Physics::AllLayers, QueryTriggerInteraction::Ignore, car)
            .empty());
}

TEST_F(QueriesTest, TheUnitBehindAHitColliderIsFoundUpItsHierarchy) {
    GameObject* unit = GameObject::Create("Unit");
    auto* target = unit->AddComponent<Target>();
    GameObject* arm = GameObject::Create("Arm", unit->transform());
    arm->AddComponent<CapsuleCollider>();
    RaycastHit hit;
    // The collider sits on the arm and the Target on its parent, so the lookup has to climb one
    // level, while hit.transform() must still name the arm.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->GetComponentInParent<IShootable>(), target);
    EXPECT_EQ(hit.transform(), arm->transform());
}

TEST_F(QueriesTest, SphereCastSweepsAndReportsStartOverlapsAtZero) {
    GameObject* wall = Wall("Wall", -1.1f);  // its near face one unit behind the pivot
    RaycastHit hit;
    // The sphere stops when its surface touches the face at z = -1: 1 - 0.6 = 0.4 travelled. The
    // distance is that of the centre, while the point lies on the wall.
    ASSERT_TRUE(Physics::SphereCast(Vector3::zero(), 0.6f, Vector3::back(), hit, 3));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    EXPECT_NEAR(hit.distance, 0.4f, 1e-3f);
    EXPECT_NEAR(hit.point.z, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-3f);
    wall->transform()->SetPosition({0, 0, -2.1f});
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::SphereCast(Vector3::zero(), 0.6f, Vector3::back(), hit, 3));
    EXPECT_NEAR(hit.distance, 1.4f, 1e-3f);

    // A pillar the sphere starts in, then the wall: both reported, the overlap first at distance 0.
    GameObject* pillar = GameObject::Create("Pillar");
    pillar->transform()->SetPosition({0.8f, 0, 0});
    pillar->AddComponent<BoxCollider>();
    RaycastHit hits[3];
    ASSERT_EQ(Physics::SphereCastNonAlloc(Vector3::zero(), 0.6f, Vector3::back(), hits, 3, 3), 2);
    EXPECT_EQ(hits[0].collider->gameObject(), pillar);
    EXPECT_EQ(hits[0].distance, 0.0f);
    // A start overlap has no surface that was swept into, so the expected normal is simply the
    // reverse of the cast direction.
    EXPECT_EQ(hits[0].normal, Vector3::forward());
    EXPECT_EQ(hits[1].collider->gameObject(), wall);
    // With room for one entry the start overlap wins over the wall, since 0 sorts before 1.4.
    EXPECT_EQ(Physics::SphereCastNonAlloc(Vector3::zero(), 0.6f, Vector3::back(), hits, 1, 3), 1);
    EXPECT_EQ(hits[0].collider->gameObject(), pillar);
}

TEST_F(QueriesTest, OverlapsAndChecks) {
    GameObject* a = GameObject::Create("A");
    a->transform()->SetPosition({3, 0, 0});
    a->AddComponent<SphereCollider>();
    GameObject* b = GameObject::Create("B");
    b->transform()->SetPosition({0, 0, 3});
    b->AddComponent<SphereCollider>();
    GameObject* c = GameObject::Create("C");
    c->transform()->SetPosition({-6, 0, 0});
    c->AddComponent<SphereCollider>();
    Collider* buffer[8];
    // A and B have their centres exactly 3 away and C is 6 away, so two are found. A radius of 2
    // leaves a gap even to the near sides of A and B.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3::zero(), 3, buffer, 8), 2);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3::zero(), 3, buffer, 1), 1);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3::zero(), 2, buffer, 8), 0);

    // An oriented box: turned 45 degrees its corner reaches along the diagonal, its face no longer does.
    const Vector3 half{2, 0.5f, 2};
    // The box reaches 2 along x and z, short of spheres of radius 0.5 that begin at 2.5. Turned,
    // its corners reach 2 × √2 = 2.83 and touch both A and B.
    EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, half).size(), 0u);
    const auto turned = Physics::OverlapBox({0, 0, 0}, half, Quaternion::Euler(0, 45, 0));
    EXPECT_EQ(turned.size(), 2u);
    // Unturned, the box ends at x = -5.3 and misses C, which begins at -5.5. Turned, its corner
    // reaches -4.3 - 1.41 = -5.71.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({-4.3f, 0, 0}, {1, 1, 1}, buffer, 8, Quaternion::Euler(0, 45, 0)),
              1);
    EXPECT_EQ(buffer[0]->gameObject(), c);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({-4.3f, 0, 0}, {1, 1, 1}, buffer, 8), 0);

    // Contact needs the centres to be within 0.5 + 0.3 = 0.8, so 0.7 touches and 0.9 does not.
    EXPECT_TRUE(Physics::CheckSphere({3, 0.7f, 0}, 0.3f));
    EXPECT_FALSE(Physics::CheckSphere({3, 0.9f, 0}, 0.3f));
    // A capsule standing where a leaving driver would go: clear beside the sphere, blocked on it.
    EXPECT_FALSE(Physics::CheckCapsule({1.5f, 0.5f, 0}, {1.5f, -0.5f, 0}, 0.5f));
    EXPECT_TRUE(Physics::CheckCapsule({2.5f, 0.5f, 0}, {2.5f, -0.5f, 0}, 0.5f));
}

TEST_F(QueriesTest, QueriesSeeCollidersAddedAndRemovedThisFrame) {
    EXPECT_FALSE(Physics::CheckSphere(Vector3::zero(), 1));
    GameObject* box = GameObject::Create("Box");
    box->AddComponent<BoxCollider>();
    EXPECT_TRUE(Physics::CheckSphere(Vector3::zero(), 1));
    // No step or sync follows, so the query itself must already leave out the inactive collider.
    box->SetActive(false);
    EXPECT_FALSE(Physics::CheckSphere(Vector3::zero(), 1));
    box->SetActive(true);
    EXPECT_TRUE(Physics::CheckSphere(Vector3::zero(), 1));
    // A fixed collider that moves is met at its new place after the next step.
    box->transform()->SetPosition({10, 0, 0});
    Steps(1);
    EXPECT_FALSE(Physics::CheckSphere(Vector3::zero(), 1));
    EXPECT_TRUE(Physics::CheckSphere({10, 0, 0}, 1));
}

}  // namespace

namespace {
// A separate fixture name gives these tests their own suite. Both unnamed namespaces are the same
// one within a source file, so QueriesTest is visible here.
class GroundRays : public QueriesTest {};
}  // namespace

// The character's ground test casts short rays down onto slabs far larger than itself.
TEST_F(GroundRays, ShortRaysOntoALargeBoxAllHitItsTop) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    int misses = 0;
    float worst = 0;
    for (int i = 0; i < 19; ++i)
        for (int k = 0; k < 19; ++k) {
            // Makes 361 starts from -89.63 to 90.37 in x and -89.39 to 90.61 in z, inside the
            // slab's edges at ±100. The uneven offsets keep the rays off round coordinates.
            Vector3 from{-90.0f + 10.0f * i + 0.37f, 0.15f, -90.0f + 10.0f * k + 0.61f};
            RaycastHit hit;
            // Misses are counted instead of asserted, so a failure shows how many of the rays went
            // through.
            if (!Physics::Raycast(from, Vector3::down(), hit, 0.3f)) {
                ++misses;
                continue;
            }
            // The slab's top is at y = 0, so the height of the hit point is itself the error.
            worst = std::max(worst, std::abs(hit.point.y));
        }
    EXPECT_EQ(misses, 0);
    EXPECT_LT(worst, 1e-3f);
}
