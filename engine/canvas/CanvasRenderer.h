#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/canvas/CanvasDrawList.h"

namespace Engine {

// Draws a canvas draw list with OpenGL 3.3 into the bound framebuffer, over whatever is there: no depth test,
// alpha blending, one draw call per batch with its scissor. Construct and use it with a current GL context; it
// keeps one GL texture per canvas texture and uploads again when the texture's version changes.
class CanvasRenderer {
public:
    CanvasRenderer();
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    void Render(const CanvasDrawList& list);

    // Whether the shader compiled and linked (the error went to the log when not).
    bool ok() const { return program_ != 0; }

private:
    struct TextureEntry {
        std::weak_ptr<CanvasTexture> texture;
        uint32_t glTexture = 0;
        uint32_t version = 0;
    };
    uint32_t Bind(const std::shared_ptr<CanvasTexture>& texture);
    void DropDeadTextures();

    uint32_t program_ = 0;
    uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
    int projectionLocation_ = -1;
    int textureLocation_ = -1;
    int greyscaleLocation_ = -1;
    std::unordered_map<const CanvasTexture*, TextureEntry> textures_;
};

}  // namespace Engine
