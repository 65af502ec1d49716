/*
 * Turns a vertex and index list into a convex hull or a triangle mesh for Bullet. CreateShape
 * takes the hull when the collider is convex or the shape is for a dynamic body; otherwise it
 * filters the triangles and scales the vertices into member buffers that the mesh shape reads. A
 * second mesh build overwrites those buffers, so the earlier mesh shape must be out of use by
 * then.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(MeshCollider, "MeshCollider");

// Defined here, where btTriangleIndexVertexArray is a complete type, because the unique_ptr member
// needs that to delete it.
MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::Reflect(Reflector<MeshCollider>& r) {
    ReflectCollider(r);
    r.Field("convex", &MeshCollider::convex_)
        .Field("vertices", &MeshCollider::vertices_)
        .Field("triangles", &MeshCollider::triangles_);
}

void MeshCollider::SetConvex(bool convex) {
    convex_ = convex;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateHull(const Vector3& scale) const {
    if (vertices_.empty()) return nullptr;
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false skips the bounding box update per point; recalcLocalAabb does it once after
    // the loop.
    for (const Vector3& v : vertices_)
        hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
    hull->recalcLocalAabb();
    hull->setMargin(0.01f);
    return hull;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vector3& scale, bool forDynamicBody) {
    if (convex_) return CreateHull(scale);
    if (forDynamicBody) {
        EngineLog::Warning("MeshCollider on '" + name() +
                           "' is not convex but belongs to a moving body: using its hull");
        return CreateHull(scale);
    }
    // Only whole triangles with indices inside the vertex list reach Bullet.
    meshIndices_.clear();
    const int count = static_cast<int>(vertices_.size());
    // A trailing partial triangle is dropped: 7 indices give i = 0 and 3, and the last index is
    // not read. Writing i + 2 also avoids the unsigned wrap that size() - 2 would have on a short
    // list.
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        meshIndices_.insert(meshIndices_.end(), {a, b, c});
    }
    if (meshIndices_.empty()) return nullptr;
    // Every vertex is copied, even one that no kept triangle uses, so the indices need no
    // renumbering.
    meshVertices_.clear();
    meshVertices_.reserve(vertices_.size() * 3);
    for (const Vector3& v : vertices_)
        meshVertices_.insert(meshVertices_.end(), {v.x * scale.x, v.y * scale.y, v.z * scale.z});
    // Bullet keeps pointers into both buffers and copies nothing, so neither vector may change
    // while the shape is in use. The strides are in bytes.
    meshData_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(meshIndices_.size() / 3), meshIndices_.data(), 3 * static_cast<int>(sizeof(int)),
        count, meshVertices_.data(), 3 * static_cast<int>(sizeof(float)));
    return std::make_unique<btBvhTriangleMeshShape>(meshData_.get(), true);
}

}  // namespace Engine
