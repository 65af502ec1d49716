/*
 * Holds editable triangle geometry and builds the six built-in shapes. The Build functions collect
 * vertices and triangles in a Builder, whose Finish passes them through the same public setters
 * that other code uses. Those setters keep every triangle index inside the vertex list, which is
 * why vertices have to be set before triangles. Replacing vertices, normals, UVs or triangles also
 * raises the version, which tells the renderer that its GPU copy is out of date.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace Engine {

namespace {

// Atomic, so meshes created on different threads still get different ids; 0 is not handed out
// first, as counting starts at 1.
std::atomic<uint64_t> nextMeshId{1};

// Collects one shape. Add keeps positions, normals and UVs the same length, so one index addresses
// all three. Finish moves the lists out, so a Builder serves for one mesh.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;

    uint32_t Add(Vector3 p, Vector3 normal, Vector2 texcoord) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(texcoord);
        return static_cast<uint32_t>(v.size() - 1);
    }
    // Emits the triangle wound so that its face normal agrees with the vertex normals (outward).
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        // Drops triangles without area. At a sphere's poles a whole ring falls on one point, so
        // one of the two triangles of each quad there collapses.
        if (face.sqrMagnitude() < 1e-14f) return;
        // Swapping two corners reverses the cross product, so callers may list corners in either
        // direction.
        if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    // The corners must follow the outline, since the quad is split along the diagonal from a to c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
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

std::shared_ptr<Mesh> BuildBox() {
    Builder b;
    const std::array<Vector3, 6> normals = {Vector3::right(), Vector3::left(),    Vector3::up(),
                                            Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (Vector3 n : normals) {
        // Picks an axis that is not parallel to the normal, so that the cross product below gives
        // a proper second edge direction.
        const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
        const Vector3 w = Vector3::Cross(n, u);
        const Vector3 c = n * 0.5f;
        // Each face gets its own four corners, 24 in all, because a corner shared between faces
        // could hold only one normal and one UV.
        const uint32_t i0 = b.Add(c - u * 0.5f - w * 0.5f, n, {0, 0});
        const uint32_t i1 = b.Add(c + u * 0.5f - w * 0.5f, n, {1, 0});
        const uint32_t i2 = b.Add(c + u * 0.5f + w * 0.5f, n, {1, 1});
        const uint32_t i3 = b.Add(c - u * 0.5f + w * 0.5f, n, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
    return b.Finish("Box");
}

// Latitude-longitude rings; `offsetOf(ring)` lifts each ring (the capsule's hemispheres sit apart).
template <class Offset>
void RoundBody(Builder& b, int slices, const std::vector<float>& ringTheta, Offset offsetOf, float radius) {
    const uint32_t first = static_cast<uint32_t>(b.v.size());
    const int rings = static_cast<int>(ringTheta.size());
    for (int i = 0; i < rings; ++i) {
        const float theta = ringTheta[i];
        // Runs to j == slices on purpose: the last column repeats the first position with u = 1
        // instead of 0, so the texture does not run backwards across the seam.
        for (int j = 0; j <= slices; ++j) {
            const float phi = Mathf::PI * 2.0f * j / slices;
            const Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                            std::sin(theta) * std::sin(phi)};
            // The v coordinate falls from 1 on the first ring to 0 on the last; the division needs
            // at least two rings.
            b.Add(n * radius + Vector3{0, offsetOf(i), 0}, n,
                  {static_cast<float>(j) / slices, 1.0f - static_cast<float>(i) / (rings - 1)});
        }
    }
    const uint32_t stride = slices + 1;
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < slices; ++j) {
            // With 24 slices the stride is 25, so ring 1, column 2 of a fresh builder starts at 27
            // and its quad is 27, 28, 53, 52.
            const uint32_t a = first + i * stride + j;
            b.Quad(a, a + 1, a + 1 + stride, a + stride);
        }
}

std::shared_ptr<Mesh> BuildSphere() {
    Builder b;
    const int stacks = 16;
    std::vector<float> theta;
    for (int i = 0; i <= stacks; ++i) theta.push_back(Mathf::PI * i / stacks);
    RoundBody(
        b, 24, theta, [](int) { return 0.0f; }, 0.5f);
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> BuildCapsule() {
    Builder b;
    const int half = 8;
    std::vector<float> theta;
    for (int i = 0; i <= half; ++i) theta.push_back(Mathf::PI * 0.5f * i / half);
    // The equator is listed twice, as rings 8 and 9, so that the two copies can be moved apart to
    // form the straight side.
    for (int i = 0; i <= half; ++i) theta.push_back(Mathf::PI * 0.5f + Mathf::PI * 0.5f * i / half);
    // Rings of the top hemisphere sit 0.5 up, the bottom ones 0.5 down; the band between is the straight
    // side.
    RoundBody(
        b, 24, theta, [half](int ring) { return ring <= half ? 0.5f : -0.5f; }, 0.5f);
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> BuildCylinder() {
    Builder b;
    const int slices = 24;
    const float r = 0.5f;
    for (int j = 0; j < slices; ++j) {
        const float p0 = Mathf::PI * 2.0f * j / slices, p1 = Mathf::PI * 2.0f * (j + 1) / slices;
        const Vector3 n0{std::cos(p0), 0, std::sin(p0)}, n1{std::cos(p1), 0, std::sin(p1)};
        const float u0 = static_cast<float>(j) / slices, u1 = static_cast<float>(j + 1) / slices;
        // C++ leaves the order of these Add calls open, so vertex numbering may differ between
        // compilers; each call returns its own index, so the quad is right either way.
        b.Quad(b.Add(n0 * r + Vector3{0, -1, 0}, n0, {u0, 0}), b.Add(n1 * r + Vector3{0, -1, 0}, n1, {u1, 0}),
               b.Add(n1 * r + Vector3{0, 1, 0}, n1, {u1, 1}), b.Add(n0 * r + Vector3{0, 1, 0}, n0, {u0, 1}));
    }
    // The caps add their own rim vertices with vertical normals, which keeps a hard edge against
    // the smoothly shaded side.
    for (float y : {1.0f, -1.0f}) {
        const Vector3 n{0, y, 0};
        const uint32_t centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
        for (int j = 0; j < slices; ++j) {
            const float p0 = Mathf::PI * 2.0f * j / slices, p1 = Mathf::PI * 2.0f * (j + 1) / slices;
            const Vector2 c0{std::cos(p0), std::sin(p0)}, c1{std::cos(p1), std::sin(p1)};
            b.Triangle(centre, b.Add({c0.x * r, y, c0.y * r}, n, {0.5f + c0.x * 0.5f, 0.5f + c0.y * 0.5f}),
                       b.Add({c1.x * r, y, c1.y * r}, n, {0.5f + c1.x * 0.5f, 0.5f + c1.y * 0.5f}));
        }
    }
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> BuildPlane() {
    Builder b;
    const Vector3 n = Vector3::up();
    b.Quad(b.Add({-5, 0, -5}, n, {0, 0}), b.Add({5, 0, -5}, n, {1, 0}), b.Add({5, 0, 5}, n, {1, 1}),
           b.Add({-5, 0, 5}, n, {0, 1}));
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> BuildQuad() {
    Builder b;
    const Vector3 n = Vector3::back();
    b.Quad(b.Add({-0.5f, -0.5f, 0}, n, {0, 0}), b.Add({0.5f, -0.5f, 0}, n, {1, 0}),
           b.Add({0.5f, 0.5f, 0}, n, {1, 1}), b.Add({-0.5f, 0.5f, 0}, n, {0, 1}));
    return b.Finish("Quad");
}

// Follows the order of PrimitiveType, as does the array in Primitive. The names must also match
// those given to Finish, because MeshFilter reads a mesh's name and looks it up here again.
constexpr std::array<const char*, 6> kPrimitiveNames = {"Box",      "Sphere", "Capsule",
                                                        "Cylinder", "Plane",  "Quad"};

}  // namespace

Mesh::Mesh() : id_(nextMeshId++) {}

// The first call builds all six shapes; later calls return the same instances, so an edit to one
// shows up wherever that shape is used.
std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
    static const std::array<std::shared_ptr<Mesh>, 6> meshes = {
        BuildBox(), BuildSphere(), BuildCapsule(), BuildCylinder(), BuildPlane(), BuildQuad()};
    return meshes[static_cast<size_t>(type)];
}

const char* Mesh::PrimitiveName(PrimitiveType type) {
    return kPrimitiveNames[static_cast<size_t>(type)];
}

std::optional<PrimitiveType> Mesh::PrimitiveFromName(const std::string& name) {
    for (size_t i = 0; i < kPrimitiveNames.size(); ++i)
        if (name == kPrimitiveNames[i]) return static_cast<PrimitiveType>(i);
    return std::nullopt;
}

void Mesh::SetVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    // An index past the new end would make later reads run off the list, so one bad index drops
    // all triangles. The loop must stop after the clear, which invalidates its iterators. Normals
    // and UVs are left as they were.
    for (uint32_t i : triangles_)
        if (i >= vertices_.size()) {
            EngineLog::Warning("Mesh '" + name +
                               "': fewer vertices than the triangles use; triangles cleared");
            triangles_.clear();
            break;
        }
    RecalculateBounds();
    ++version_;
}

void Mesh::SetNormals(std::vector<Vector3> n) {
    normals_ = std::move(n);
    ++version_;
}

void Mesh::SetUV(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    ++version_;
}

// Both checks come before the assignment, so a throw leaves the old triangles in place. An empty
// list is accepted.
void Mesh::SetTriangles(std::vector<uint32_t> indices) {
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("Mesh triangles need a multiple of three indices");
    for (uint32_t i : indices)
        if (i >= vertices_.size()) throw std::out_of_range("Mesh triangle index past the vertex list");
    triangles_ = std::move(indices);
    ++version_;
}

// An empty mesh gets default bounds. The version stays as it is, since only CPU-side data changes
// here.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& p : vertices_) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size());
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // The cross product is left unnormalized because its length is twice the triangle's area:
        // a right triangle with legs of 2 gives 4, one with legs of 1 gives 1, so the larger pulls
        // four times as hard. Vertices split at a seam are not averaged together.
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (Vector3& v : n) v = v.normalized();
    normals_ = std::move(n);
    ++version_;
}

}  // namespace Engine
