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

    // Lighting and fog shared by every draw of one camera.
    struct Lighting {
        Vector3 direction;  // the way the light travels
        Color color;        // colour times intensity; black without a light
        Color ambient;
        bool shadows = false;  // lit surfaces look up the shadow map drawn last
        Matrix4x4 lightViewProjection;
        float shadowNormalOffset = 0.0f;
        bool fog = false;
        Color fogColor;
        float fogStart = 0.0f, fogEnd = 0.0f;
        Vector3 eye, forward;  // fog depth is measured from the eye along the view
    };

    // One renderer's draw: its local-to-world matrix, the normal matrix and its colour (column-major, as the
    // shaders' per-instance attributes read them).
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
    };
    static Instance MakeInstance(const Matrix4x4& model, Color color);
    // Whether a transform mirrors its mesh (its winding turns inside out).
    static bool Mirrors(const Matrix4x4& model);

    // The instances of the pass that follows; batches below address them by their first index.
    void SetInstances(const std::vector<Instance>& instances);

    // The colour pass of one camera.
    void BeginMeshes(const Matrix4x4& viewProjection, const Lighting& lighting);
    // Draws `count` instances of a mesh from `first`: one call when `instanced`, else one per instance.
    // Returns the draw calls made (0 when the mesh has nothing to draw).
    int DrawBatch(const std::shared_ptr<Mesh>& mesh, int first, int count, bool instanced, bool lit,
                  bool mirrored, const std::shared_ptr<Texture2D>& texture);

    // The sun's depth pass into a square shadow map of `size` texels (made or resized here).
    void BeginShadows(const Matrix4x4& lightViewProjection, int size);
    int DrawShadowBatch(const std::shared_ptr<Mesh>& mesh, int first, int count, bool instanced,
                        bool mirrored);
    int shadowMapSize() const { return shadowSize_; }

    // The id pass of probes: each instance's colour written unlit and unblended into the bound target.
    void BeginIds(const Matrix4x4& viewProjection);
    int DrawIdBatch(const std::shared_ptr<Mesh>& mesh, int first, int count, bool instanced, bool mirrored);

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
        int vp, lightVP, eye, forward, normalOffset, lit, shadows, shadowTexel, lightDir, lightColor, ambient,
            texture, shadowMap, fog, fogColor, fogRange;
    };
    struct FlatProgram {
        unsigned int id = 0;
        int vp;
    };
    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    // Points the mesh's per-instance attributes at instance `first` and draws.
    int Submit(GpuMesh& g, int first, int count, bool instanced);
    void SetMirrored(bool mirrored);
    void ReleaseShadowMap();
    unsigned int MakeTexture(const PixelBuffer& pixels, bool point, bool clamp);

    MeshProgram mesh_;
    FlatProgram depth_, ids_;
    unsigned int instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned int shadowFbo_ = 0, shadowMap_ = 0, noShadow_ = 0;
    int shadowSize_ = 0;
    unsigned int particleProgram_ = 0, lineProgram_ = 0;
    int particleVP_ = -1, particleTexture_ = -1, lineVP_ = -1;
    unsigned int dynamicVao_ = 0, dynamicVbo_ = 0;
    unsigned int lineVao_ = 0, lineVbo_ = 0;
    unsigned int white_ = 0, spot_ = 0;
    bool frontFaceFlipped_ = false;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::unordered_map<uint64_t, GpuTarget> targets_;
};

}  // namespace Engine
