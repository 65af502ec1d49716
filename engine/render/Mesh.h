#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

// The built-in shapes, sized like the usual engine primitives: a unit box, a sphere of diameter 1, a capsule
// and a cylinder 2 high and 1 wide along Y, a 10 x 10 plane facing up and a unit quad in XY facing -Z.
enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad };

// Triangle geometry on the CPU; the renderer uploads it when it first draws it and again after a change.
// Front faces wind clockwise seen from outside: Cross(b - a, c - a) points out of the surface.
class Mesh {
public:
    static std::shared_ptr<Mesh> Create() { return std::shared_ptr<Mesh>(new Mesh()); }
    // The shared instance of a built-in shape (do not modify it).
    static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
    static const char* PrimitiveName(PrimitiveType type);
    static std::optional<PrimitiveType> PrimitiveFromName(const std::string& name);

    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    void SetVertices(std::vector<Vector3> v);
    void SetNormals(std::vector<Vector3> n);
    void SetUV(std::vector<Vector2> uv);
    // Indices in threes; an index past the vertex list throws std::out_of_range.
    void SetTriangles(std::vector<uint32_t> indices);
    void RecalculateBounds();
    // Area-weighted vertex normals from the triangles.
    void RecalculateNormals();

    const Bounds& bounds() const { return bounds_; }
    // A process-unique number, and a counter that changes with every edit (the GPU copy follows both).
    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }

private:
    Mesh();
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<uint32_t> triangles_;
    Bounds bounds_;
    uint64_t id_;
    uint32_t version_ = 0;
};

}  // namespace Engine
