#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"

namespace Engine {

class Mesh;
class MeshFilter;
class MeshRenderer;
class Transform;

// The renderers in a loose uniform grid over x and z, with each one's world matrix and bounds kept until its
// transform (or an ancestor) moves, so finding what may be in view touches the cells around the view volume
// instead of every renderer. A renderer is filed by the centre of its bounds; one wider than half a cell, or
// with no mesh yet, sits in a list that every query returns.
//
// A renderer's mesh (a swap, or new vertices) and layer are read again whenever a query returns it; a mesh
// changed on a renderer no query returns is noticed when it next is, or when its transform moves.
class VisibilityIndex {
public:
    struct Entry {
        MeshRenderer* renderer = nullptr;
        Transform* transform = nullptr;
        ObjectId transformId;
        MeshFilter* filter = nullptr;
        const Mesh* mesh = nullptr;
        uint32_t meshVersion = 0;
        bool drawable = false;  // a mesh to draw
        Matrix4x4 model;
        Bounds bounds;
        int64_t cell = 0;
        bool loose = true;  // in the list every query returns
        uint64_t queryStamp = 0;
    };

    static constexpr float kCellSize = 32.0f;

    VisibilityIndex();
    ~VisibilityIndex();
    VisibilityIndex(const VisibilityIndex&) = delete;
    VisibilityIndex& operator=(const VisibilityIndex&) = delete;

    void Add(MeshRenderer* r);
    void Remove(MeshRenderer* r);
    // Takes in the transforms that moved and the renderers added since the last call.
    void Refresh();
    // Every drawable entry whose bounds may reach into the box from `lo` to `hi`, each once, with its bounds
    // current.
    void Query(const Vector3& lo, const Vector3& hi, std::vector<const Entry*>& out);
    std::size_t size() const { return entries_.size(); }

private:
    void Update(Entry& e);
    void File(Entry& e);
    void Unfile(Entry& e);
    static int64_t CellKey(int x, int z);

    std::unordered_map<const MeshRenderer*, std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Transform*, std::vector<Entry*>> byTransform_;
    std::unordered_map<int64_t, std::vector<Entry*>> cells_;
    std::vector<Entry*> loose_;
    std::vector<Entry*> added_;
    std::vector<Transform*> moved_;
    std::vector<Entry*> refile_;
    uint64_t queryStamp_ = 0;
};

}  // namespace Engine
