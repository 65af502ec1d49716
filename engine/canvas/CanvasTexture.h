#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

namespace Engine {

// A picture the canvas draws from: CPU pixels (sprite atlases, the glyph atlas) that the renderer uploads on first
// use and again whenever `version` changes, or a texture the GL renderer already owns (a camera's render target).
// Row 0 of `pixels` is v = 0, the bottom of the picture.
class CanvasTexture {
public:
    enum class Format { RGBA8, Alpha8 };

    CanvasTexture(int width, int height, Format format = Format::RGBA8);

    // Reads a PNG (or any format stb_image knows); null and a log line when it cannot.
    static std::shared_ptr<CanvasTexture> FromFile(const std::string& path);
    // A texture made elsewhere (for example a render target) by its GL name.
    static std::shared_ptr<CanvasTexture> External(uint32_t glTexture, int width, int height);
    // One opaque white texel: what untextured graphics draw with.
    static const std::shared_ptr<CanvasTexture>& White();

    // Textures by key, so templates can name them.
    static void Register(const std::string& key, std::shared_ptr<CanvasTexture> texture);
    static std::shared_ptr<CanvasTexture> Find(const std::string& key);
    static void Unregister(const std::string& key);

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    uint32_t externalGLTexture() const { return externalGLTexture_; }
    uint32_t version() const { return version_; }
    const std::string& name() const { return name_; }

    // Resizes (keeping nothing) and bumps the version.
    void Resize(int width, int height);
    // Call after changing pixels so the renderer uploads them again.
    void MarkChanged() { ++version_; }
    // Bytes per texel: 4 for RGBA8, 1 for Alpha8.
    int bytesPerTexel() const { return format_ == Format::RGBA8 ? 4 : 1; }

    std::vector<uint8_t> pixels;
    bool linearFilter = true;

private:
    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::RGBA8;
    uint32_t externalGLTexture_ = 0;
    uint32_t version_ = 1;
    std::string name_;
};

// Templates name textures by their registered key.
template <>
struct JsonCodec<std::shared_ptr<CanvasTexture>> {
    static void Read(const Json& j, std::shared_ptr<CanvasTexture>& v, LoadContext&);
    static Json Write(const std::shared_ptr<CanvasTexture>& v, SaveContext&);
};

}  // namespace Engine
