#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/canvas/CanvasDrawList.h"

namespace Engine {

// Draws a canvas draw list with OpenGL 3.3 into the bound framebuffer, over whatever is there: no depth test,
// alpha blending, one draw call per batch with its scissor. Construct, use and destroy it with the same GL
// context current (destroyed without it, it leaves the GL objects to the context). It keeps one GL texture
// per CPU canvas texture, uploaded again when the texture's version changes; the renderer's own textures and
// render targets are bound by the GL names the render system gives.
class CanvasRenderer {
public:
    CanvasRenderer();
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    void Render(const CanvasDrawList& list);

    // Whether the shader compiled and linked (the error went to the log when not).
    bool ok() const { return program_ != 0; }
    // The GL context it was made in.
    void* context() const { return context_; }

private:
    struct TextureEntry {
        std::weak_ptr<CanvasTexture> texture;
        uint32_t glTexture = 0;
        uint32_t version = 0;
    };
    uint32_t Bind(const std::shared_ptr<CanvasTexture>& texture);
    void DropDeadTextures();

    void* context_ = nullptr;
    uint32_t program_ = 0;
    uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
    int projectionLocation_ = -1;
    int textureLocation_ = -1;
    int greyscaleLocation_ = -1;
    std::unordered_map<const CanvasTexture*, TextureEntry> textures_;
};

}  // namespace Engine
