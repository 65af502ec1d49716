/*
 * Collects vertices and triangle indices in two growing lists, checking each triangle against the
 * vertices present at that moment.
 */
#include "engine/canvas/VertexHelper.h"

#include <string>

#include "engine/core/Log.h"

namespace Engine {

void VertexHelper::Clear() {
    vertices_.clear();
    indices_.clear();
}

void VertexHelper::AddVert(const Vector3& position, Color32 color, const Vector2& uv0) {
    vertices_.push_back({position, color, uv0});
}

void VertexHelper::AddVert(const UIVertex& vertex) {
    vertices_.push_back(vertex);
}

void VertexHelper::AddTriangle(int a, int b, int c) {
    const int n = currentVertCount();
    // The whole triangle is refused before anything is pushed, which keeps the index count a
    // multiple of three.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
        EngineLog::Warning("UI mesh triangle (" + std::to_string(a) + ", " + std::to_string(b) + ", " +
                           std::to_string(c) + ") names a missing vertex; dropped");
        return;
    }
    indices_.push_back(static_cast<uint32_t>(a));
    indices_.push_back(static_cast<uint32_t>(b));
    indices_.push_back(static_cast<uint32_t>(c));
}

void VertexHelper::AddUIVertexQuad(const UIVertex quad[4]) {
    // Indices are offset by the vertices already there: with 8 present, the triangles are (8, 9,
    // 10) and (10, 11, 8).
    const int start = currentVertCount();
    for (int i = 0; i < 4; ++i) AddVert(quad[i]);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

}  // namespace Engine
