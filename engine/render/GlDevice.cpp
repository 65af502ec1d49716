/*
 * Owns the renderer's GL objects and turns meshes, textures and matrices into draw calls. A pass
 * runs in order: SetInstances fills one shared buffer, a Begin method sets the program and GL
 * state, then the batch methods draw ranges of that buffer. Meshes and textures are cached by
 * asset id and uploaded again when their version changes; Sweep drops entries whose owner has
 * died. GL state carries over between calls, so each Begin method sets what its pass relies on.
 * The GL context must be current from construction through destruction.
 */
#include "engine/render/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/render/GlShader.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshShaders.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace Engine {

namespace {

// Attributes 3 to 6 hold the model matrix columns, 7 to 9 the normal matrix columns and 10 the
// colour. Submit spells out the same numbers, so the two must change together; 0 to 2 belong to
// the mesh's own vertices.
constexpr int kFirstInstanceAttribute = 3;
constexpr int kLastInstanceAttribute = 10;

// Positions arrive already in world space, so there is no model matrix, only the view-projection.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uVP;
out vec2 vUV;
out vec4 vColor;
void main() {
    gl_Position = uVP * vec4(aPosition, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";

const char* kParticleFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUV); }
)";

const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uVP;
out vec4 vColor;
void main() {
    gl_Position = uVP * vec4(aPosition, 1.0);
    vColor = aColor;
}
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The inverse-transpose of the model's 3x3 part, up to a positive factor (normals are renormalised anyway):
// the cofactor matrix, with the determinant's sign so mirrored objects keep outward normals.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
    auto a = [&m](int r, int c) { return m(r, c); };
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Wrapping the indices builds the alternating cofactor sign in. For r = 0, c = 1 they
            // are rows 1, 2 and columns 2, 0, giving a(1,2) * a(2,0) - a(1,0) * a(2,2), which is
            // the minor already negated.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    // A scale of (-1, 1, 1) has cofactors diag(1, -1, -1) and determinant -1; multiplying by the
    // sign gives diag(-1, 1, 1), the true inverse-transpose. A zero determinant counts as
    // positive, and nothing is divided by it.
    const float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    const float sign = det < 0 ? -1.0f : 1.0f;
    // Column-major for GL: element (r, c) at c * 3 + r.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[c * 3 + r] = cof[r][c] * sign;
}

float Determinant3(const Matrix4x4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

}  // namespace

GlDevice::GlDevice() {
    mesh_.id = LinkShaderProgram(MeshShaders::kLitVertex, MeshShaders::kLitFragment);
    // A uniform that the linker dropped yields -1, which the glUniform calls silently ignore, so
    // the locations need no checks.
    auto at = [this](const char* name) { return glGetUniformLocation(mesh_.id, name); };
    mesh_.vp = at("uVP");
    mesh_.lightVP = at("uLightVP");
    mesh_.eye = at("uEye");
    mesh_.forward = at("uForward");
    mesh_.normalOffset = at("uNormalOffset");
    mesh_.lit = at("uLit");
    mesh_.shadows = at("uShadows");
    mesh_.shadowTexel = at("uShadowTexel");
    mesh_.lightDir = at("uLightDir");
    mesh_.lightColor = at("uLightColor");
    mesh_.ambient = at("uAmbient");
    mesh_.texture = at("uTexture");
    mesh_.shadowMap = at("uShadowMap");
    mesh_.fog = at("uFog");
    mesh_.fogColor = at("uFogColor");
    mesh_.fogRange = at("uFogRange");
    depth_.id = LinkShaderProgram(MeshShaders::kFlatVertex, MeshShaders::kDepthFragment);
    depth_.vp = glGetUniformLocation(depth_.id, "uVP");
    ids_.id = LinkShaderProgram(MeshShaders::kFlatVertex, MeshShaders::kIdFragment);
    ids_.vp = glGetUniformLocation(ids_.id, "uVP");
    glGenBuffers(1, &instanceVbo_);
    particleProgram_ = LinkShaderProgram(kParticleVertex, kParticleFragment);
    particleVP_ = glGetUniformLocation(particleProgram_, "uVP");
    particleTexture_ = glGetUniformLocation(particleProgram_, "uTexture");
    lineProgram_ = LinkShaderProgram(kLineVertex, kLineFragment);
    lineVP_ = glGetUniformLocation(lineProgram_, "uVP");

    glGenVertexArrays(1, &dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    // The vertex array remembers the buffer bound at each glVertexAttribPointer call, so the
    // buffer must be bound first. Drawing later only refills that buffer. ParticleVertex must
    // begin with three position floats, two UV floats and four colour floats, in that order.
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    const GLsizei ps = sizeof(ParticleVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(5 * sizeof(float)));

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    // Seven floats per vertex: position at byte 0, colour at byte 12. DrawLines packs its data the
    // same way.
    const GLsizei ls = 7 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ls, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ls, reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    // TextureHandle returns this for a missing or empty texture.
    white_ = MakeTexture(PixelBuffer(1, 1, {255, 255, 255, 255}), true, true);
    // The default particle: a white spot fading out toward its rim.
    const int n = 32;
    PixelBuffer spot(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Maps pixel centres to -1..1: x = 0 gives -0.969 and x = 16 gives 0.031. The alpha is
            // one minus the squared distance from the middle, about 0.998 at the centre, and the
            // clamp keeps the corners, where it would be negative, at 0.
            const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            const float fall = Mathf::Clamp01(1.0f - (dx * dx + dy * dy));
            spot.SetPixel(x, y, {255, 255, 255, Color32::ToByte(fall)});
        }
    spot_ = MakeTexture(spot, false, true);

    // Bound in place of a shadow map when there is none, so the shadow sampler always sees a depth texture.
    glGenTextures(1, &noShadow_);
    glBindTexture(GL_TEXTURE_2D, noShadow_);
    // With the less-or-equal comparison below, a stored depth of 1 passes for any reference up to
    // 1, so a lookup here reports no shadow.
    const float farthest = 1.0f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &farthest);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

GlDevice::~GlDevice() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.handle);
    for (auto& [id, t] : targets_) ReleaseTarget(t.target);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &spot_);
    glDeleteVertexArrays(1, &dynamicVao_);
    glDeleteBuffers(1, &dynamicVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &lineVbo_);
    ReleaseShadowMap();
    glDeleteTextures(1, &noShadow_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteProgram(mesh_.id);
    glDeleteProgram(depth_.id);
    glDeleteProgram(ids_.id);
    glDeleteProgram(particleProgram_);
    glDeleteProgram(lineProgram_);
}

// Keeps a target whose size already matches; otherwise it is rebuilt and its old contents are
// lost. Rebuilding also leaves the new framebuffer bound, so callers should Bind the target they
// want afterwards.
void GlDevice::EnsureTarget(Target& t, int width, int height) {
    if (t.fbo && t.width == width && t.height == height) return;
    ReleaseTarget(t);
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is only one mip level, and GL's default minifying filter expects a full chain; without
    // this the texture could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Releasing before the throw leaves the target zeroed, so nothing leaks and the next
        // EnsureTarget tries again from scratch.
        ReleaseTarget(t);
        throw std::runtime_error("Render target " + std::to_string(width) + "x" + std::to_string(height) +
                                 " is not complete");
    }
}

// Works on half-built and empty targets too, since zero names are skipped. The reset clears the
// size and framebuffer name, which makes EnsureTarget rebuild.
void GlDevice::ReleaseTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target();
}

void GlDevice::Bind(const Target& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, t.width, t.height);
}

void GlDevice::BindDefault(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

void GlDevice::Clear(bool color, bool depth, Color c) {
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // glClear obeys the depth mask, so with depth writes left off the old depth would survive
        // the clear.
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
}

// Copies colour only; the destination keeps its own depth. Equal sizes copy pixel for pixel, while
// different sizes are stretched with linear filtering.
void GlDevice::Blit(const Target& from, unsigned int toFbo, int toWidth, int toHeight) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toFbo);
    const bool same = from.width == toWidth && from.height == toHeight;
    glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, toWidth, toHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    // The copy split the read and draw bindings; this joins them again on the destination, which
    // is where later drawing goes.
    glBindFramebuffer(GL_FRAMEBUFFER, toFbo);
    glViewport(0, 0, toWidth, toHeight);
}

// Returns an empty buffer for a target that was never created. Rows come bottom first, as GL
// stores them, and the call waits until the GPU has finished drawing them.
PixelBuffer GlDevice::Read(const Target& t) {
    if (!t.fbo) return PixelBuffer();
    PixelBuffer out(t.width, t.height);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    // Only the read binding is changed, and it is put back below, so a pass in progress keeps
    // drawing to its own target.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
    return out;
}

// Leaves the new texture bound on the active unit, replacing whatever was there; callers must bind
// what they need after this. The caller owns the returned name.
unsigned int GlDevice::MakeTexture(const PixelBuffer& pixels, bool point, bool clamp) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // Point sampling reads the base level alone, while the smooth setting also blends between the
    // mip levels generated above.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

// Uploads on first use and again when the version moves on: with version 3 cached and the texture
// at 4, the old GL texture is deleted and a new one made. Filter and wrap modes are applied as
// part of that upload. The cache holds the returned name, so callers must not delete it.
unsigned int GlDevice::TextureHandle(const std::shared_ptr<Texture2D>& texture) {
    if (!texture || texture->pixels().empty()) return white_;
    GpuTexture& g = textures_[texture->id()];
    if (g.handle && g.version == texture->version()) return g.handle;
    if (g.handle) glDeleteTextures(1, &g.handle);
    g.owner = texture;
    g.version = texture->version();
    g.handle = MakeTexture(texture->pixels(), texture->filterMode == FilterMode::Point,
                           texture->wrapMode == TextureWrapMode::Clamp);
    return g.handle;
}

// Returns null for no texture, leaving the choice of another target to the caller. The pointer
// refers into the cache and must not be kept past a Sweep, which may erase the entry.
GlDevice::Target* GlDevice::TargetFor(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return nullptr;
    GpuTarget& g = targets_[texture->id()];
    g.owner = texture;
    EnsureTarget(g.target, texture->width(), texture->height());
    return &g.target;
}

// Builds or refreshes the GPU copy of a mesh, which must not be null. The GL names are created
// once and their buffers refilled on a version change, so the vertex array stays valid throughout.
GlDevice::GpuMesh* GlDevice::Upload(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh->id()];
    if (g.vao && g.version == mesh->version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.owner = mesh;
    g.version = mesh->version();
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& uv = mesh->uv();
    // Interleaves eight floats, 32 bytes, per vertex: position at 0, normal at 12, UV at 24.
    // Vertices beyond the end of a shorter normal or UV list get an up normal or a zero UV.
    std::vector<float> data;
    data.reserve(v.size() * 8);
    for (size_t i = 0; i < v.size(); ++i) {
        const Vector3 normal = i < n.size() ? n[i] : Vector3::up();
        const Vector2 t = i < uv.size() ? uv[i] : Vector2{0, 0};
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, normal.x, normal.y, normal.z, t.x, t.y});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // A divisor of 1 advances these once per instance rather than per vertex. Their pointers are
    // left to Submit, because they depend on where each batch starts.
    for (int a = kFirstInstanceAttribute; a <= kLastInstanceAttribute; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // The index buffer binding is stored in the vertex array, so it has to happen while that array
    // is bound; the draw calls then pass only a null offset.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    const auto& tris = mesh->triangles();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(uint32_t)),
                 tris.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<int>(tris.size());
    glBindVertexArray(0);
    return &g;
}

// Packs one object's data for SetInstances. The matrix floats are copied as they lie, and Submit
// reads them back as four columns of four.
GlDevice::Instance GlDevice::MakeInstance(const Matrix4x4& model, Color color) {
    Instance out;
    std::memcpy(out.model, model.data(), sizeof(out.model));
    NormalMatrix(model, out.normal);
    out.color[0] = color.r;
    out.color[1] = color.g;
    out.color[2] = color.b;
    out.color[3] = color.a;
    return out;
}

// Scaling by (-1, 1, 1) has determinant -1 and mirrors; (-1, -1, 1) has determinant 1 and is just
// a half turn. A batch takes a single mirrored flag, so mirrored and plain objects need separate
// batches.
bool GlDevice::Mirrors(const Matrix4x4& model) {
    return Determinant3(model) < 0;
}

// Replaces the whole instance buffer, so every range drawn from it must be in this one list. The
// first and count given to the batch methods index into it.
void GlDevice::SetInstances(const std::vector<Instance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = instances.size() * sizeof(Instance);
    // Grows in steps and is orphaned before each fill, so the driver never waits on last pass's draws.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // A capacity of 1000 bytes grows to 2000 when 1200 are needed, and straight to 5000 when 5000
    // are. Only the used front part is then filled, and an empty list uploads nothing.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

// Draws count objects starting at instance first and returns the number of draw calls made.
// Without instancing it issues one call per object, using the same buffer and shaders.
int GlDevice::Submit(GpuMesh& g, int first, int count, bool instanced) {
    glBindVertexArray(g.vao);
    // glVertexAttribPointer captures the buffer bound here, so the instance buffer must be bound
    // before point runs.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(Instance);
    // Selects the starting instance by moving the attribute offsets, since GL 3.3 draw calls have
    // no base instance. Within an instance, model columns are 16 bytes apart and normal columns
    // 12, so the third ones start at 32 and 24 bytes into their arrays.
    auto point = [stride](int index) {
        const size_t base = static_cast<size_t>(index) * sizeof(Instance);
        for (int c = 0; c < 4; ++c)
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(Instance, model) + c * 16));
        for (int c = 0; c < 3; ++c)
            glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(Instance, normal) + c * 12));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
    };
    int calls = 0;
    if (instanced) {
        point(first);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
        calls = 1;
    } else {
        for (int i = 0; i < count; ++i) {
            // A plain draw reads per-instance attributes from their first element only, so the
            // pointers must move for every object.
            point(first + i);
            glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
            ++calls;
        }
    }
    glBindVertexArray(0);
    return calls;
}

// frontFaceFlipped_ tracks GL's winding so that runs of equal batches skip the call. Code that
// sets glFrontFace directly must update it too, as the Begin methods do, or this early return
// would leave the wrong faces culled.
void GlDevice::SetMirrored(bool mirrored) {
    // A mirrored object turns its winding inside out.
    if (mirrored == frontFaceFlipped_) return;
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    frontFaceFlipped_ = mirrored;
}

// Prepares the lit colour pass but binds no framebuffer and clears nothing; the caller does both.
void GlDevice::BeginMeshes(const Matrix4x4& viewProjection, const Lighting& lighting) {
    glUseProgram(mesh_.id);
    // BeginShadows turns this offset on; left on, it would shift the depth of visible surfaces.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glUniformMatrix4fv(mesh_.vp, 1, GL_FALSE, viewProjection.data());
    glUniformMatrix4fv(mesh_.lightVP, 1, GL_FALSE, lighting.lightViewProjection.data());
    glUniform3f(mesh_.eye, lighting.eye.x, lighting.eye.y, lighting.eye.z);
    glUniform3f(mesh_.forward, lighting.forward.x, lighting.forward.y, lighting.forward.z);
    glUniform1f(mesh_.normalOffset, lighting.shadowNormalOffset);
    glUniform3f(mesh_.lightDir, lighting.direction.x, lighting.direction.y, lighting.direction.z);
    glUniform3f(mesh_.lightColor, lighting.color.r, lighting.color.g, lighting.color.b);
    glUniform3f(mesh_.ambient, lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
    // Shadows need both the lighting flag and a map built by BeginShadows; otherwise the shader is
    // told to skip them and noShadow_ is bound.
    const bool shadows = lighting.shadows && shadowMap_;
    glUniform1i(mesh_.shadows, shadows ? 1 : 0);
    // The size of one shadow texel in texture coordinates: a 2048 map gives 1/2048. With no map it
    // is 0 instead of a division by zero.
    glUniform1f(mesh_.shadowTexel, shadowSize_ > 0 ? 1.0f / shadowSize_ : 0.0f);
    glUniform1i(mesh_.fog, lighting.fog ? 1 : 0);
    glUniform3f(mesh_.fogColor, lighting.fogColor.r, lighting.fogColor.g, lighting.fogColor.b);
    glUniform2f(mesh_.fogRange, lighting.fogStart, lighting.fogEnd);
    // Samplers take unit numbers, not texture names: the surface texture on unit 0, the shadow map
    // on unit 1.
    glUniform1i(mesh_.texture, 0);
    glUniform1i(mesh_.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_ : noShadow_);
    // Unit 0 must stay active through the pass, because DrawBatch binds textures, and may upload
    // them, on the active unit; on unit 1 that would displace the shadow map.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Front faces wind clockwise on screen in this left-handed world.
    glFrontFace(GL_CW);
    frontFaceFlipped_ = false;
}

// Call between BeginMeshes and the next Begin method, since the uniform set here goes to the
// program in use. The whole batch shares one mesh, texture, lit flag and winding; only the
// matrices and colour vary per instance. Returns the number of draw calls, 0 when there is nothing
// to draw.
int GlDevice::DrawBatch(const std::shared_ptr<Mesh>& mesh, int first, int count, bool instanced, bool lit,
                        bool mirrored, const std::shared_ptr<Texture2D>& texture) {
    if (!mesh || mesh->triangles().empty() || count <= 0) return 0;
    GpuMesh* g = Upload(mesh);
    SetMirrored(mirrored);
    glUniform1i(mesh_.lit, lit ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, TextureHandle(texture));
    return Submit(*g, first, count, instanced);
}

// Zeroing the names makes BeginMeshes fall back to noShadow_, and BeginShadows build a new map.
void GlDevice::ReleaseShadowMap() {
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    shadowFbo_ = shadowMap_ = 0;
    shadowSize_ = 0;
}

// Starts the depth-only pass from the light, rebuilding the map only when the size changes. The
// shadow framebuffer and its viewport stay bound, so the caller must bind the camera's target
// before drawing meshes.
void GlDevice::BeginShadows(const Matrix4x4& lightViewProjection, int size) {
    if (size != shadowSize_ || !shadowFbo_) {
        ReleaseShadowMap();
        glGenTextures(1, &shadowMap_);
        glBindTexture(GL_TEXTURE_2D, shadowMap_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        // With depth comparison on, linear filtering can blend neighbouring pass and fail results,
        // which softens shadow edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
        // There is no colour attachment, so colour drawing and reading are switched off; GL 3.3
        // would otherwise call the framebuffer incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            ReleaseShadowMap();
            throw std::runtime_error("Shadow map " + std::to_string(size) + " is not complete");
        }
        // Recorded only once the map is complete, so a failed build leaves 0 and the next call
        // tries again.
        shadowSize_ = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.vp, 1, GL_FALSE, lightViewProjection.data());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // The faces toward the sun cast (half the fill of both); the slope offset keeps them from shadowing
    // themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    frontFaceFlipped_ = false;
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depth away from the light by twice the polygon's depth slope plus four of the
    // smallest depth steps, so steep surfaces get more. It stays enabled until BeginMeshes or
    // BeginIds turns it off.
    glPolygonOffset(2.0f, 4.0f);
}

// Follows BeginShadows. Only depth is written, so it takes no texture or lit flag.
int GlDevice::DrawShadowBatch(const std::shared_ptr<Mesh>& mesh, int first, int count, bool instanced,
                              bool mirrored) {
    if (!mesh || mesh->triangles().empty() || count <= 0) return 0;
    GpuMesh* g = Upload(mesh);
    SetMirrored(mirrored);
    return Submit(*g, first, count, instanced);
}

// Sets up the pass drawn with the id shader. Blending is off so its output reaches the target
// unmixed, and the depth test keeps the nearest surface at each pixel. The caller binds and clears
// the target.
void GlDevice::BeginIds(const Matrix4x4& viewProjection) {
    glUseProgram(ids_.id);
    glUniformMatrix4fv(ids_.vp, 1, GL_FALSE, viewProjection.data());
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    frontFaceFlipped_ = false;
}

// Follows BeginIds and draws from the same instance buffer as the other passes.
int GlDevice::DrawIdBatch(const std::shared_ptr<Mesh>& mesh, int first, int count, bool instanced,
                          bool mirrored) {
    if (!mesh || mesh->triangles().empty() || count <= 0) return 0;
    GpuMesh* g = Upload(mesh);
    SetMirrored(mirrored);
    return Submit(*g, first, count, instanced);
}

// The vertices form a plain triangle list, three per triangle, so a quad takes six. A null texture
// selects the soft spot, whereas a texture without pixels gets plain white from TextureHandle.
void GlDevice::DrawParticles(const Matrix4x4& viewProjection, const std::vector<ParticleVertex>& quads,
                             bool additive, const std::shared_ptr<Texture2D>& texture) {
    if (quads.empty()) return;
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(particleVP_, 1, GL_FALSE, viewProjection.data());
    glUniform1i(particleTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? TextureHandle(texture) : spot_);
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by solid geometry but write no depth, so they don't cut holes in one
    // another. Culling is off to show both sides.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // At alpha 0.5, additive blending adds half the particle's colour to the full background;
    // normal blending adds it to half the background. The additive result doesn't depend on
    // drawing order, the normal one does.
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(ParticleVertex)),
                 quads.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
    glBindVertexArray(0);
    // Depth writes and blending go back to their usual state; culling stays off until a Begin
    // method enables it.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlDevice::DrawLines(const Matrix4x4& viewProjection, const std::vector<DebugLines::Line>& lines) {
    if (lines.empty()) return;
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(lineVP_, 1, GL_FALSE, viewProjection.data());
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    std::vector<float> data;
    // Depth-tested lines go first and the others second, so the latter end up on top of both scene
    // and lines. Each group is a single draw call, skipped when empty.
    for (bool depthTest : {true, false}) {
        data.clear();
        for (const DebugLines::Line& l : lines) {
            if (l.depthTest != depthTest) continue;
            data.insert(data.end(),
                        {l.from.x, l.from.y, l.from.z, l.color.r, l.color.g, l.color.b, l.color.a});
            data.insert(data.end(), {l.to.x, l.to.y, l.to.z, l.color.r, l.color.g, l.color.b, l.color.a});
        }
        if (data.empty()) continue;
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STREAM_DRAW);
        // Each line adds 14 floats, so dividing by 7 gives its two vertices.
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(data.size() / 7));
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The second group may have turned the depth test off.
    glEnable(GL_DEPTH_TEST);
}

// Frees GPU copies whose asset no longer exists. The cache holds only weak owners, so it never
// keeps an asset alive, but the GL memory stays in use until this runs or the device is destroyed.
// erase returns the next entry, which is why the loops step forward only when they keep one.
void GlDevice::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.handle);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (it->second.owner.expired()) {
            ReleaseTarget(it->second.target);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Engine
