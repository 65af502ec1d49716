/*
 * Checks the built-in shapes' size and triangle orientation, and the rules for editing a mesh's
 * vertices and triangles. One parameterized test runs over every listed shape, and a separate test
 * covers the facing of the flat ones. The editing test is a sequence in which each step builds on
 * the mesh the previous one left. No runtime or window is needed, since only the mesh data is
 * examined.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"

using namespace Engine;

namespace {

struct PrimitiveCase {
    PrimitiveType type;
    Vector3 size;
    // True for closed shapes around the origin, where outward can be told from position alone. The
    // plane and the quad pass through the origin, so that check would give 0 for them.
    bool convex;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasItsSizeAndOutwardFrontFaces) {
    const PrimitiveCase c = GetParam();
    std::shared_ptr<Mesh> m = Mesh::Primitive(c.type);
    ASSERT_TRUE(m);
    // The mesh carries a name that leads back to its type.
    EXPECT_EQ(Mesh::PrimitiveFromName(m->name), c.type);
    EXPECT_EQ(m->bounds().center, Vector3::zero());
    EXPECT_EQ(m->bounds().size(), c.size);
    ASSERT_FALSE(m->triangles().empty());
    ASSERT_EQ(m->normals().size(), m->vertices().size());
    ASSERT_EQ(m->uv().size(), m->vertices().size());
    for (const Vector3& n : m->normals()) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
    const auto& v = m->vertices();
    const auto& t = m->triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], cc = v[t[i + 2]];
        // The cross product points to the side from which the triangle is the front face. Its
        // length is twice the area, so 0 means a degenerate triangle.
        const Vector3 face = Vector3::Cross(b - a, cc - a);
        ASSERT_GT(face.magnitude(), 0.0f) << "degenerate triangle " << i / 3;
        // The sum stands in for the average, as only its direction matters for the sign below.
        const Vector3 avgNormal = m->normals()[t[i]] + m->normals()[t[i + 1]] + m->normals()[t[i + 2]];
        EXPECT_GT(Vector3::Dot(face, avgNormal), 0.0f)
            << "triangle " << i / 3 << " winds against its normals";
        if (c.convex) {
            // In a convex shape around the origin, the way from the origin to a face's centroid
            // leads outward, so the face must point to the same side.
            const Vector3 centroid = (a + b + cc) / 3.0f;
            EXPECT_GT(Vector3::Dot(face, centroid), 0.0f) << "triangle " << i / 3 << " faces inward";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builtins, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{PrimitiveType::Box, {1, 1, 1}, true},
                                           PrimitiveCase{PrimitiveType::Sphere, {1, 1, 1}, true},
                                           PrimitiveCase{PrimitiveType::Capsule, {1, 2, 1}, true},
                                           PrimitiveCase{PrimitiveType::Cylinder, {1, 2, 1}, true},
                                           PrimitiveCase{PrimitiveType::Plane, {10, 0, 10}, false},
                                           PrimitiveCase{PrimitiveType::Quad, {1, 1, 0}, false}));

TEST(Mesh, FlatPrimitivesFaceTheWayTheyAreSeen) {
    // The plane is seen from above, the quad by a camera looking down +Z at it.
    for (auto [type, facing] :
         {std::pair{PrimitiveType::Plane, Vector3::up()}, std::pair{PrimitiveType::Quad, Vector3::back()}}) {
        std::shared_ptr<Mesh> m = Mesh::Primitive(type);
        const auto& v = m->vertices();
        const auto& t = m->triangles();
        // Every triangle must face the same known direction, which replaces the centroid check
        // that flat shapes cannot take.
        for (size_t i = 0; i < t.size(); i += 3)
            EXPECT_GT(Vector3::Dot(Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]), facing),
                      0.0f);
    }
}

TEST(Mesh, EditsAreCheckedAndBumpTheVersion) {
    auto m = Mesh::Create();
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const uint32_t v0 = m->version();
    m->SetTriangles({0, 2, 1});
    EXPECT_GT(m->version(), v0);
    // With three vertices the highest valid index is 2. The next call fails for another reason:
    // two indices do not make a whole triangle.
    EXPECT_THROW(m->SetTriangles({0, 1, 3}), std::out_of_range);
    EXPECT_THROW(m->SetTriangles({0, 1}), std::invalid_argument);
    // A rejected edit leaves the earlier triangle in place.
    EXPECT_EQ(m->triangles().size(), 3u);
    m->RecalculateNormals();
    EXPECT_EQ(m->normals()[0], Vector3::back());  // Cross((0,1,0), (1,0,0)) in this space
    EXPECT_EQ(m->bounds().size(), Vector3(1, 1, 0));

    ScopedLogCapture log;
    // The triangle uses index 2, which a list of two vertices no longer has. Shrinking does not
    // throw: the triangles are dropped and a message is logged.
    m->SetVertices({{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(m->triangles().empty()) << "indices past the new vertex list must not reach the GPU";
    EXPECT_TRUE(log.Contains("triangles cleared"));
    EXPECT_NE(Mesh::Create()->id(), m->id());
}

TEST(Mesh, UnknownPrimitiveNamesAreRejected) {
    // Matching is by the built-in names, where this shape is called Box. An unknown name gives no
    // value instead of a default shape.
    EXPECT_FALSE(Mesh::PrimitiveFromName("Cube").has_value());
    EXPECT_FALSE(Mesh::PrimitiveFromName("").has_value());
}

}  // namespace
