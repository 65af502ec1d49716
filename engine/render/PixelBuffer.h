#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace Engine {

// An RGBA8 picture in memory. Row 0 is the bottom row, so (x, y) are screen coordinates.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;

    PixelBuffer() = default;
    PixelBuffer(int width, int height, Color32 fill = {0, 0, 0, 255})
        : width(width), height(height), pixels(static_cast<size_t>(width) * height, fill) {}

    bool empty() const { return pixels.empty(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Throws std::out_of_range outside the picture.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);

    // PNG files store the top row first; these flip rows accordingly. The write goes through a temporary file
    // renamed over the target, so a failed write never leaves half a picture. Both log the reason on failure.
    bool WritePng(const std::string& path) const;
    static bool ReadPng(const std::string& path, PixelBuffer& out);
};

}  // namespace Engine
