#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/PixelBuffer.h"

namespace Engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

// A picture for materials and effects, kept on the CPU; the renderer uploads it when it first samples it and
// again after Apply(). Texture coordinate (0, 0) is the bottom-left pixel.
class Texture2D {
public:
    static std::shared_ptr<Texture2D> Create(int width, int height, Color32 fill = {255, 255, 255, 255});
    static std::shared_ptr<Texture2D> FromPixels(PixelBuffer pixels);
    // Loads a PNG once per path and shares it while anyone holds it; null (and a log line) when it cannot be
    // read.
    static std::shared_ptr<Texture2D> Load(const std::string& path);

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    int width() const { return pixels_.width; }
    int height() const { return pixels_.height; }
    const PixelBuffer& pixels() const { return pixels_; }
    Color32 GetPixel(int x, int y) const { return pixels_.GetPixel(x, y); }
    void SetPixel(int x, int y, Color32 c) { pixels_.SetPixel(x, y, c); }
    // Marks the pixel edits (and filter or wrap changes) for upload.
    void Apply() { ++version_; }

    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }

private:
    explicit Texture2D(PixelBuffer pixels);
    PixelBuffer pixels_;
    uint64_t id_;
    uint32_t version_ = 0;
};

}  // namespace Engine
