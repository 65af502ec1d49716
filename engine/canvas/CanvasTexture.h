#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

namespace Engine {

class RenderTexture;
class Texture2D;

// A picture the canvas draws from. Either CPU pixels the canvas owns (the glyph atlas, generated pictures),
// which the canvas renderer uploads on first use and again whenever `version` changes; or a texture of the
// renderer (a loaded picture, or a camera's render target), which the renderer hands over by its GL name.
// Texture coordinate (0, 0) is the bottom-left texel; row 0 of `pixels` is the bottom row.
class CanvasTexture {
public:
    enum class Format { RGBA8, Alpha8 };

    CanvasTexture(int width, int height, Format format = Format::RGBA8);

    // Reads a PNG through the renderer's texture loader; null (and a log line) when it cannot.
    static std::shared_ptr<CanvasTexture> FromFile(const std::string& path);
    static std::shared_ptr<CanvasTexture> FromTexture(std::shared_ptr<Texture2D> texture);
    // What a camera draws into; shown by a RawImage (the map, model views).
    static std::shared_ptr<CanvasTexture> FromRenderTexture(std::shared_ptr<RenderTexture> texture);
    // One opaque white texel: what untextured graphics draw with.
    static const std::shared_ptr<CanvasTexture>& White();

    // Textures by key, so templates can name them.
    static void Register(const std::string& key, std::shared_ptr<CanvasTexture> texture);
    static std::shared_ptr<CanvasTexture> Find(const std::string& key);
    static void Unregister(const std::string& key);

    int width() const;
    int height() const;
    Format format() const { return format_; }
    uint32_t version() const { return version_; }
    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const std::shared_ptr<RenderTexture>& renderTexture() const { return renderTexture_; }

    // Resizes the CPU pixels (keeping nothing) and bumps the version.
    void Resize(int width, int height);
    // Call after changing pixels so the renderer uploads them again.
    void MarkChanged() { ++version_; }
    // Bytes per texel of the CPU pixels: 4 for RGBA8, 1 for Alpha8.
    int bytesPerTexel() const { return format_ == Format::RGBA8 ? 4 : 1; }

    std::vector<uint8_t> pixels;
    bool linearFilter = true;

private:
    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::RGBA8;
    uint32_t version_ = 1;
    std::string name_;
    std::shared_ptr<Texture2D> texture_;
    std::shared_ptr<RenderTexture> renderTexture_;
};

// Templates name textures by their registered key.
template <>
struct JsonCodec<std::shared_ptr<CanvasTexture>> {
    static void Read(const Json& j, std::shared_ptr<CanvasTexture>& v, LoadContext&);
    static Json Write(const std::shared_ptr<CanvasTexture>& v, SaveContext&);
};

}  // namespace Engine
