#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/DebugLines.h"
#include "engine/render/PixelBuffer.h"

namespace Engine {

class Camera;
class GameObject;
class GlDevice;
class Light;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class RenderTexture;
class Texture2D;
class Window;

// The renderer: after the UI pass of every frame it draws each enabled camera (off-screen ones into their
// textures, then the on-screen ones by depth into the frame), and at the end of the frame writes requested
// screenshots and hands the frame to the window. It draws only with a GL context: an attached window, or, in
// a headless run, an off-screen context it opens for a requested screenshot. Without one it draws nothing,
// while cameras, culling and effects keep working on the CPU.
//
// Meshes draw in batches: renderers sharing a mesh, a texture and a lit flag (and a winding: mirrored ones
// apart) draw in one instanced call, each with its own transform and its own colour,
// MeshRenderer::DrawColor() (the material colour times the property block's tint). So a per-renderer colour,
// set either way, keeps the batch. Lit meshes take the first light's shadow map, sized by the quality level
// (none at "Low"), and every mesh fades into the fog of RenderSettings.
//
// Overlays (UI canvas, console) are systems with a higher SystemOrder: in their OnRender the frame's target
// is bound with a full-frame viewport whenever drawing() is true, and whatever they draw is in the
// screenshot.
class RenderSystem : public EngineSystem {
public:
    static constexpr int kSystemOrder = -1000;

    RenderSystem();
    ~RenderSystem() override;

    // The renderer of the current runtime, made on first use; null without a runtime.
    static RenderSystem* Current();
    // The renderer of the current runtime if it has one.
    static RenderSystem* Find();

    int SystemOrder() const override { return kSystemOrder; }
    void OnRender() override;
    void OnFrameEnd() override;

    // Draws every frame into this window's context (the window must outlive the attachment or close it).
    // Throws std::runtime_error when the GL side cannot start.
    void AttachWindow(Window& window);
    void DetachWindow();
    Window* window() const { return window_; }
    bool hasContext() const { return device_ != nullptr; }
    // True from this system's OnRender to the end of a frame it drew.
    bool drawing() const { return drawing_; }

    // Writes the frame whose Time::frameCount() is `frame` (or the next drawn one if that has passed) to a
    // PNG.
    void RequestScreenshot(std::string path, int frame);
    enum class ScreenshotStatus { None, Pending, Written, Failed };
    // Of the last request: pending until its frame, then written or failed (the reason is logged).
    ScreenshotStatus screenshotStatus() const { return screenshotStatus_; }

    // The last frame drawn, at output size (empty without a context).
    PixelBuffer ReadFrame();
    // What a camera drew into a render texture (empty without a context).
    PixelBuffer ReadPixels(const std::shared_ptr<RenderTexture>& texture);
    // GL texture names for overlays that draw these pictures; 0 without a context.
    unsigned int TextureHandle(const std::shared_ptr<Texture2D>& texture);
    unsigned int TextureHandle(const std::shared_ptr<RenderTexture>& texture);

    // Skipping what lies outside a camera's view volume (off only to measure what it saves).
    bool frustumCulling = true;
    bool drawDebugLines = true;
    // One call per batch of renderers, or (off, only to measure what it saves) one call per renderer.
    bool instancing = true;
    // The sun's shadows where the quality level has them (off only to measure what they cost).
    bool shadows = true;

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int renderersDrawn = 0;
        int renderersCulled = 0;
        int particlesDrawn = 0;
        int shadowCasters = 0;
        int shadowDrawCalls = 0;
    };
    // Of the last frame drawn.
    const Stats& stats() const { return stats_; }

    // What a probe saw in one drawn frame, through the on-screen cameras: the renderers at or below the
    // object, the pixels they won the depth test for (an id pass), and the screen rectangle (pixels from the
    // bottom-left) their world boxes cover in the topmost camera, clamped to the screen; all zero when none
    // is in front of it.
    struct ProbeResult {
        int renderers = 0;
        int drawn = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    using ProbeCallback = std::function<void(const ProbeResult&)>;
    // Probes `root` in the next frame drawn and reports at its end (never without a context).
    void RequestProbe(GameObject* root, ProbeCallback done);

    // The renderers a camera draws: enabled, on a layer in its culling mask, inside its layer's cull distance
    // and (with frustumCulling) touching its view volume. Needs no GL context.
    void CollectVisible(const Camera& camera, std::vector<MeshRenderer*>& out);

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    // The light lit materials use: the first enabled one.
    Light* mainLight() const { return lights_.empty() ? nullptr : lights_.front(); }

    // Enabled components enter and leave the lists here.
    void Register(Camera* c);
    void Unregister(Camera* c);
    void Register(Light* l);
    void Unregister(Light* l);
    void Register(MeshRenderer* r);
    void Unregister(MeshRenderer* r);
    void Register(ParticleSystem* p);
    void Unregister(ParticleSystem* p);

private:
    friend class DebugLines;
    // One renderer's draw this frame.
    struct Item {
        MeshRenderer* renderer;
        const std::shared_ptr<Mesh>* mesh;
        Matrix4x4 model;
        Bounds bounds;
        int layer;
    };
    struct Screenshot {
        std::string path;
        int frame;
    };
    struct Probe {
        Handle<GameObject> root;
        ProbeCallback done;
        ProbeResult result;
        bool measured = false;
    };
    struct Batch;

    void Attach(Window& window);
    bool EnsureContext();
    void Draw();
    void PrepareItems();
    void DrawCamera(const Camera& camera, bool onScreen);
    // Sorts the items into batches and fills the instance list, colour taken from `color`.
    void BuildBatches(std::vector<const Item*>& items, const std::function<Color(const Item&)>& color);
    void DrawMeshes(const std::vector<const Item*>& visible);
    // The sun's depth pass for a camera; false when it drew none (no light, "Low", or turned off).
    bool DrawShadows(const Camera& camera, const Light& light, Matrix4x4& lightViewProjection,
                     float& normalOffset);
    void MeasureProbes(int width, int height);
    void ReportProbes();
    bool Culled(const Item& item, const Camera& camera, const Matrix4x4& viewProjection) const;
    void DrawParticles(const Camera& camera, const Matrix4x4& viewProjection);
    void PruneDebugLines();
    int OutputWidth() const;
    int OutputHeight() const;

    std::unique_ptr<GlDevice> device_;
    Window* window_ = nullptr;
    int closeToken_ = 0;
    std::unique_ptr<Window> offscreen_;
    struct Targets;
    std::unique_ptr<Targets> targets_;
    bool drawing_ = false;
    bool sceneScaled_ = false;
    int framesSinceSweep_ = 0;

    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Item> items_;
    std::vector<DebugLines::Line> debugLines_;
    std::vector<Screenshot> screenshots_;
    std::vector<Probe> probes_;
    std::vector<Batch> batches_;
    std::vector<const Item*> batchItems_;
    std::vector<const Item*> casters_;
    struct Instances;
    std::unique_ptr<Instances> instances_;
    ScreenshotStatus screenshotStatus_ = ScreenshotStatus::None;
    Stats stats_;
};

}  // namespace Engine
