#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

// One vertex of a UI mesh, in the graphic's local space.
struct UIVertex {
    Vector3 position;
    Color32 color;
    Vector2 uv0;
};

// Builds the mesh of a graphic: vertices, then triangles that index them.
class VertexHelper {
public:
    void Clear();
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(const Vector3& position, Color32 color, const Vector2& uv0);
    void AddVert(const UIVertex& vertex);
    // Indices must name vertices already added; a triangle that does not is dropped with a warning.
    void AddTriangle(int a, int b, int c);
    // Four vertices in order around the quad; triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const UIVertex quad[4]);

    UIVertex GetUIVertex(int i) const { return vertices_.at(i); }
    void SetUIVertex(const UIVertex& vertex, int i) { vertices_.at(i) = vertex; }

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace Engine
