/*
 * Draws a CanvasDrawList over the current framebuffer with one shader and one vertex array. Render
 * drops textures whose owners are gone, uploads the whole list, then issues one draw call per
 * non-empty batch, with Bind turning each texture into a GL name and uploading pixels when their
 * version changed. The constructor and Render need a current GL context; the destructor deletes
 * only in the one it was created in. If the shader fails to build, program_ stays 0 and Render
 * draws nothing.
 */
#include "engine/canvas/CanvasRenderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/GlShader.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The grey weights sum to 1, so white stays white. The conversion comes after the vertex colour
// and leaves alpha alone.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uGreyscale;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUV) * vColor;
    if (uGreyscale == 1) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    fragColor = c;
}
)";

}  // namespace

CanvasRenderer::CanvasRenderer() : context_(SDL_GL_GetCurrentContext()) {
    try {
        program_ = LinkShaderProgram(kVertexShader, kFragmentShader);
    } catch (const std::exception& e) {
        EngineLog::Error(std::string("Canvas shader: ") + e.what());
        program_ = 0;
    }
    if (!program_) return;
    projectionLocation_ = glGetUniformLocation(program_, "uProjection");
    textureLocation_ = glGetUniformLocation(program_, "uTexture");
    greyscaleLocation_ = glGetUniformLocation(program_, "uGreyscale");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array keeps the attribute layout and index buffer, so the layout is set up once
    // here.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(CanvasVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, r)));
    glBindVertexArray(0);
}

CanvasRenderer::~CanvasRenderer() {
    // Without our context the GL objects went with it; there is nothing to delete (and no GL to call).
    if (!context_ || SDL_GL_GetCurrentContext() != context_) return;
    for (auto& [key, entry] : textures_)
        if (entry.glTexture) glDeleteTextures(1, &entry.glTexture);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

void CanvasRenderer::DropDeadTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // The map holds weak references, so it keeps no texture alive; an expired one means the GL
        // copy has no user left.
        if (it->second.texture.expired()) {
            glDeleteTextures(1, &it->second.glTexture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

uint32_t CanvasRenderer::Bind(const std::shared_ptr<CanvasTexture>& texture) {
    // The renderer's own pictures and render targets come by their GL names.
    if (texture->texture() || texture->renderTexture()) {
        RenderSystem* renderer = RenderSystem::Find();
        if (!renderer) return 0;
        return texture->texture() ? renderer->TextureHandle(texture->texture())
                                  : renderer->TextureHandle(texture->renderTexture());
    }
    TextureEntry& entry = textures_[texture.get()];
    // The key is an address, which a new texture may reuse after the old one died; the weak
    // reference tells them apart and the entry starts over.
    if (entry.texture.lock() != texture) {
        if (entry.glTexture) glDeleteTextures(1, &entry.glTexture);
        entry = {};
        entry.texture = texture;
    }
    if (!entry.glTexture) glGenTextures(1, &entry.glTexture);
    glBindTexture(GL_TEXTURE_2D, entry.glTexture);
    // Pixels are uploaded only when the version moved, so an edit to them shows only once
    // version() differs.
    if (entry.version != texture->version()) {
        entry.version = texture->version();
        const bool alpha = texture->format() == CanvasTexture::Format::Alpha8;
        // Rows are tightly packed: at the default alignment of 4, GL would expect a 5-byte row to
        // take 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const size_t needed =
            static_cast<size_t>(texture->width()) * texture->height() * texture->bytesPerTexel();
        // Too few pixels would make GL read past the end; null allocates the texture with
        // undefined contents instead.
        const void* data = texture->pixels.size() >= needed ? texture->pixels.data() : nullptr;
        glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, texture->width(), texture->height(), 0,
                     alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, data);
        if (alpha) {
            // Glyph coverage reads as white with that alpha, so vertex colours tint it.
            const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        const GLint filter = texture->linearFilter ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return entry.glTexture;
}

void CanvasRenderer::Render(const CanvasDrawList& list) {
    DropDeadTextures();
    // Comes after DropDeadTextures, so an empty list still frees dead textures.
    if (!program_ || list.batches.empty() || list.screenSize.x <= 0 || list.screenSize.y <= 0) return;

    // These four switches are restored at the end; other state, such as the viewport and blend
    // function, is left changed.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cullFace = glIsEnabled(GL_CULL_FACE);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);

    glViewport(0, 0, list.screenSize.x, list.screenSize.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for the source so coverage adds up: 0.5 over an opaque 1.0 stays 1.0,
    // where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    // Maps screen pixels to clip space with y up: x = 0 lands on -1 and x = screenSize.x on 1.
    const Matrix4x4 projection = Matrix4x4::Ortho(0.0f, static_cast<float>(list.screenSize.x), 0.0f,
                                                  static_cast<float>(list.screenSize.y), -1.0f, 1.0f);
    glUniformMatrix4fv(projectionLocation_, 1, GL_FALSE, projection.data());
    glUniform1i(textureLocation_, 0);
    glActiveTexture(GL_TEXTURE0);

    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(CanvasVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);

    for (const CanvasDrawBatch& b : list.batches) {
        if (b.indexCount == 0) continue;
        // Bind may return a name without binding it, as for the renderer's own textures, so it is
        // bound here.
        glBindTexture(GL_TEXTURE_2D, Bind(b.texture ? b.texture : CanvasTexture::White()));
        glUniform1i(greyscaleLocation_,
                    b.material && b.material->effect() == UIMaterial::Effect::Greyscale ? 1 : 0);
        if (b.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // Rounding outward keeps partly covered edge pixels: 10.4 to 20.2 becomes 10 to 21, a
            // width of 11.
            const GLint x0 = static_cast<GLint>(std::floor(b.clipRect.xMin()));
            const GLint y0 = static_cast<GLint>(std::floor(b.clipRect.yMin()));
            const GLint x1 = static_cast<GLint>(std::ceil(b.clipRect.xMax()));
            const GLint y1 = static_cast<GLint>(std::ceil(b.clipRect.yMax()));
            glScissor(x0, y0, x1 - x0, y1 - y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // The last argument is a byte offset into the bound index buffer: firstIndex 6 gives 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    }

    glBindVertexArray(0);
    glUseProgram(0);
    // Depth test and culling were only switched off, so they need restoring only if they were on.
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (cullFace) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
    // Batches switch the scissor both ways, so it is set in either case.
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

}  // namespace Engine
