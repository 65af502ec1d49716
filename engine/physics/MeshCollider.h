#pragma once
#include <vector>

#include "engine/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace Engine {

// A triangle mesh (the ground, buildings) or, with `convex` set, the convex hull of its vertices. A moving
// body cannot carry a triangle mesh: under one, the mesh collides as its convex hull.
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    const char* TypeName() const override { return "MeshCollider"; }

    bool convex() const { return convex_; }
    void SetConvex(bool convex);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Three vertex indices per triangle.
    const std::vector<int>& triangles() const { return triangles_; }
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);

    static void Reflect(Reflector<MeshCollider>& r);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool forDynamicBody) override;
    Vector3 ShapeCenter() const override { return Vector3::zero(); }

private:
    std::unique_ptr<btCollisionShape> CreateHull(const Vector3& scale) const;

    bool convex_ = false;
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    // The scaled copy Bullet's triangle mesh reads from; it lives as long as the shape built on it.
    std::vector<float> meshVertices_;
    std::vector<int> meshIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> meshData_;
};

}  // namespace Engine
