#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/canvas/CanvasTexture.h"
#include "engine/canvas/UIMaterial.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2Int.h"

namespace Engine {

struct CanvasGraphicEntry;

// A vertex in canvas space (screen pixels, y up) with its final colour.
struct CanvasVertex {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Consecutive triangles that share texture, material and scissor.
struct CanvasDrawBatch {
    std::shared_ptr<CanvasTexture> texture;
    const UIMaterial* material = nullptr;
    bool clipped = false;
    Rect clipRect;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Everything the canvas draws in one frame, in order.
struct CanvasDrawList {
    Vector2Int screenSize;
    std::vector<CanvasVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<CanvasDrawBatch> batches;

    // Builds from graphics in draw order; rebuilds their meshes where needed.
    static CanvasDrawList Build(const std::vector<CanvasGraphicEntry>& entries, Vector2Int screenSize);
};

}  // namespace Engine
