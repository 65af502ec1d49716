#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/DebugLines.h"
#include "engine/render/PixelBuffer.h"

namespace Engine {

class Mesh;
class Texture2D;
class RenderTexture;

// The OpenGL side of the renderer: shader programs, GPU copies of meshes and textures, render targets and the
// draw calls. It lives while one GL context is current and releases everything before that context goes.
class GlDevice {
public:
    // Needs a current GL 3.3 context; throws std::runtime_error when the shaders do not build.
    GlDevice();
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // A colour (RGBA8 texture) and depth target.
    struct Target {
        unsigned int fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    void EnsureTarget(Target& t, int width, int height);
    void ReleaseTarget(Target& t);
    void Bind(const Target& t);
    void BindDefault(int width, int height);
    void Clear(bool color, bool depth, Color c);
    void Blit(const Target& from, unsigned int toFbo, int toWidth, int toHeight);
    PixelBuffer Read(const Target& t);

    // Lighting shared by every draw of one camera.
    struct Lighting {
        Vector3 direction;  // the way the light travels
        Color color;        // colour times intensity; black without a light
        Color ambient;
    };
    void BeginMeshes(const Matrix4x4& viewProjection, const Lighting& lighting);
    // Returns false when the mesh has nothing to draw.
    bool DrawMesh(const std::shared_ptr<Mesh>& mesh, const Matrix4x4& model, Color color, bool lit,
                  const std::shared_ptr<Texture2D>& texture);

    struct ParticleVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    void DrawParticles(const Matrix4x4& viewProjection, const std::vector<ParticleVertex>& quads,
                       bool additive, const std::shared_ptr<Texture2D>& texture);
    void DrawLines(const Matrix4x4& viewProjection, const std::vector<DebugLines::Line>& lines);

    unsigned int TextureHandle(const std::shared_ptr<Texture2D>& texture);
    Target* TargetFor(const std::shared_ptr<RenderTexture>& texture);
    // Frees the GPU copies of meshes and textures no one holds any more.
    void Sweep();

private:
    struct GpuMesh {
        std::weak_ptr<Mesh> owner;
        unsigned int vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        uint32_t version = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture2D> owner;
        unsigned int handle = 0;
        uint32_t version = 0;
    };
    struct GpuTarget {
        std::weak_ptr<RenderTexture> owner;
        Target target;
    };
    struct MeshProgram {
        unsigned int id = 0;
        int mvp, normalMatrix, color, lit, lightDir, lightColor, ambient, texture;
    };
    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    unsigned int MakeTexture(const PixelBuffer& pixels, bool point, bool clamp);

    MeshProgram mesh_;
    unsigned int particleProgram_ = 0, lineProgram_ = 0;
    int particleVP_ = -1, particleTexture_ = -1, lineVP_ = -1;
    unsigned int dynamicVao_ = 0, dynamicVbo_ = 0;
    unsigned int lineVao_ = 0, lineVbo_ = 0;
    unsigned int white_ = 0, spot_ = 0;
    Matrix4x4 viewProjection_;
    bool frontFaceFlipped_ = false;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::unordered_map<uint64_t, GpuTarget> targets_;
};

}  // namespace Engine
