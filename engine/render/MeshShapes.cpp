#include "engine/render/MeshShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Mathf.h"

namespace Engine::MeshShapes {

namespace {

// Faces get their own vertices (flat shading); a face is a convex polygon wound clockwise seen from
// outside, fanned into triangles.
struct FlatBuilder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;

    void Face(const Vector3* corners, int count) {
        const Vector3 normal = Vector3::Cross(corners[1] - corners[0], corners[2] - corners[0]).normalized();
        const auto first = static_cast<uint32_t>(v.size());
        for (int i = 0; i < count; ++i) {
            v.push_back(corners[i]);
            n.push_back(normal);
            uv.push_back({i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f});
        }
        for (int i = 1; i + 1 < count; ++i) {
            t.push_back(first);
            t.push_back(first + i);
            t.push_back(first + i + 1);
        }
    }
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        const std::array<Vector3, 4> q{a, b, c, d};
        Face(q.data(), 4);
    }
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto m = Mesh::Create();
        m->name = name;
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUV(std::move(uv));
        m->SetTriangles(std::move(t));
        return m;
    }
};

// The six faces of a hexahedron given its corners: bottom ring b0..b3 and top ring t0..t3, each ring
// counter-clockwise seen from above starting at (-x, -z).
void Hexahedron(FlatBuilder& b, const std::array<Vector3, 4>& lo, const std::array<Vector3, 4>& hi) {
    b.Quad(hi[0], hi[1], hi[2], hi[3]);
    b.Quad(lo[0], lo[3], lo[2], lo[1]);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        b.Quad(lo[i], lo[j], hi[j], hi[i]);
    }
}

std::array<Vector3, 4> Ring(float x, float z, float y) {
    // Counter-clockwise seen from above in a left-handed frame: -x-z, -x+z, +x+z, +x-z.
    return {Vector3{-x, y, -z}, Vector3{-x, y, z}, Vector3{x, y, z}, Vector3{x, y, -z}};
}

}  // namespace

std::shared_ptr<Mesh> TaperedBox(float bottomX, float bottomZ, float topX, float topZ) {
    FlatBuilder b;
    Hexahedron(b, Ring(bottomX * 0.5f, bottomZ * 0.5f, -0.5f), Ring(topX * 0.5f, topZ * 0.5f, 0.5f));
    return b.Finish("TaperedBox");
}

std::shared_ptr<Mesh> Wedge(float frontHeight) {
    FlatBuilder b;
    const float front = -0.5f + std::clamp(frontHeight, 0.05f, 1.0f);
    std::array<Vector3, 4> hi = Ring(0.5f, 0.5f, 0.5f);
    hi[1].y = front;
    hi[2].y = front;
    Hexahedron(b, Ring(0.5f, 0.5f, -0.5f), hi);
    return b.Finish("Wedge");
}

std::shared_ptr<Mesh> CylinderX(int segments) {
    segments = std::max(segments, 3);
    FlatBuilder b;
    std::vector<Vector3> left, right;
    for (int i = 0; i < segments; ++i) {
        const float a = Mathf::PI * 2.0f * static_cast<float>(i) / static_cast<float>(segments);
        const float y = 0.5f * std::cos(a), z = 0.5f * std::sin(a);
        left.push_back({-0.5f, y, z});
        right.push_back({0.5f, y, z});
    }
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        b.Quad(left[i], left[j], right[j], right[i]);
    }
    std::vector<Vector3> cap(left.rbegin(), left.rend());
    b.Face(right.data(), segments);
    b.Face(cap.data(), segments);
    auto mesh = b.Finish("CylinderX");
    // Smooth sides read as round at a few segments; caps stay flat.
    std::vector<Vector3> normals = mesh->normals();
    const std::vector<Vector3>& verts = mesh->vertices();
    for (size_t i = 0; i < static_cast<size_t>(segments) * 4; ++i)
        normals[i] = Vector3{0, verts[i].y, verts[i].z}.normalized();
    mesh->SetNormals(std::move(normals));
    return mesh;
}

}  // namespace Engine::MeshShapes
