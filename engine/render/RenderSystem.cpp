/*
 * Turns the registered cameras, lights, renderers and particle systems into a finished frame.
 * OnRender opens a context if a due screenshot needs one, then Draw rebuilds the item list once
 * and every camera culls and draws from it. The picture stays in the frame target until OnFrameEnd
 * saves the due screenshots, reports probes and copies it to the window. The flag drawing_ links
 * the two steps: it is set only after Draw returns without throwing, and OnFrameEnd does nothing
 * without it. GL work needs the window's context current, so the entry points make it so first.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderBatch.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"

namespace Engine {

namespace {

struct Plane {
    Vector3 n;
    float d;
};

// The six planes of a view volume from its view-projection matrix (inside: n . p + d >= 0).
std::array<Plane, 6> FrustumPlanes(const Matrix4x4& m) {
    std::array<Plane, 6> planes;
    int k = 0;
    for (int row = 0; row < 3; ++row)
        for (float sign : {1.0f, -1.0f}) {
            // A point is inside when -w <= x, y, z <= w in clip space, so the last row plus or
            // minus row 0, 1 or 2 gives two opposite planes. The normals are not unit length,
            // which is enough for OutsideFrustum because it only looks at the sign.
            planes[k++] = {
                {m(3, 0) + sign * m(row, 0), m(3, 1) + sign * m(row, 1), m(3, 2) + sign * m(row, 2)},
                m(3, 3) + sign * m(row, 3)};
        }
    return planes;
}

// Tests the box corner that lies furthest along each plane's normal; if even that is behind one
// plane, the whole box is. With n = (1, 0, 0) and d = 5, a box centred at x = -7 is outside with
// extent 1 (-7 + 5 + 1 = -1) and kept with extent 3 (+1). A box beyond an edge of the volume can
// still be kept, which costs a draw but loses nothing visible.
bool OutsideFrustum(const std::array<Plane, 6>& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        const float reach =
            std::fabs(p.n.x) * b.extents.x + std::fabs(p.n.y) * b.extents.y + std::fabs(p.n.z) * b.extents.z;
        if (Vector3::Dot(p.n, b.center) + p.d + reach < 0) return true;
    }
    return false;
}

std::vector<Camera*> DrawOrder(const std::vector<Camera*>& cameras, bool offscreen) {
    std::vector<Camera*> out;
    for (Camera* c : cameras)
        if (static_cast<bool>(c->targetTexture) == offscreen) out.push_back(c);
    // Lower depth draws first. The sort is stable, so cameras of equal depth keep their
    // registration order instead of swapping between frames.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

}  // namespace

RenderSystem::RenderSystem()
    : targets_(std::make_unique<Targets>()), instances_(std::make_unique<Instances>()) {
#ifdef TOLVARAN_RELEASE
    drawDebugLines = false;
#endif
}

RenderSystem::~RenderSystem() {
    // Comes before the reset below because window_ may point at offscreen_, and the GL objects
    // must be released while their context exists.
    DetachWindow();
    offscreen_.reset();
}

RenderSystem* RenderSystem::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->GetOrAddSystem<RenderSystem>() : nullptr;
}

RenderSystem* RenderSystem::Find() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->GetSystem<RenderSystem>() : nullptr;
}

// ---- registration ----

void RenderSystem::Register(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderSystem::Unregister(Camera* c) {
    std::erase(cameras_, c);
}
void RenderSystem::Register(Light* l) {
    if (std::find(lights_.begin(), lights_.end(), l) == lights_.end()) lights_.push_back(l);
}
void RenderSystem::Unregister(Light* l) {
    // Keeps the order of the rest, so when the first light leaves, the next one registered becomes
    // mainLight().
    std::erase(lights_, l);
}
void RenderSystem::Register(ParticleSystem* p) {
    if (std::find(particles_.begin(), particles_.end(), p) == particles_.end()) particles_.push_back(p);
}
void RenderSystem::Unregister(ParticleSystem* p) {
    std::erase(particles_, p);
}

void RenderSystem::Register(MeshRenderer* r) {
    // The index marks membership as well as position: a renderer already listed is ignored, and
    // Unregister finds its slot without a search.
    if (r->registryIndex_ >= 0) return;
    r->registryIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(r);
}

void RenderSystem::Unregister(MeshRenderer* r) {
    const int i = r->registryIndex_;
    if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[i] != r) return;
    // Fills the gap with the last renderer, so removal is quick but order is not kept: taking A
    // from [A, B, C] leaves [C, B] with C at index 0. When r is itself the last, the line below
    // writes its old index back, so the -1 has to be set at the end.
    renderers_[i] = renderers_.back();
    renderers_[i]->registryIndex_ = i;
    renderers_.pop_back();
    r->registryIndex_ = -1;
}

// ---- context ----

void RenderSystem::Attach(Window& window) {
    window.MakeCurrent();
    // Needs the context made current above. If it throws, window_ and the listener are still
    // unset, so the system stays detached.
    device_ = std::make_unique<GlDevice>();
    window_ = &window;
    closeToken_ = window.AddContextCloseListener([this] {
        // The context is going away, so the old target names are dropped for a fresh set; a later
        // context must not be handed them.
        targets_ = std::make_unique<Targets>();
        device_.reset();
        window_ = nullptr;
        closeToken_ = 0;
    });
}

void RenderSystem::AttachWindow(Window& window) {
    if (window_ == &window) return;
    // Detaching first matters when the current window is offscreen_, which the next line destroys.
    DetachWindow();
    offscreen_.reset();
    Attach(window);
}

void RenderSystem::DetachWindow() {
    if (!window_) return;
    window_->MakeCurrent();
    if (device_) {
        // These targets are held by the system, not the device, so they are released by hand while
        // the device exists and its context is current.
        device_->ReleaseTarget(targets_->frame);
        device_->ReleaseTarget(targets_->scene);
        device_->ReleaseTarget(targets_->probe);
    }
    device_.reset();
    window_->RemoveContextCloseListener(closeToken_);
    closeToken_ = 0;
    window_ = nullptr;
}

bool RenderSystem::EnsureContext() {
    if (device_) return true;
    offscreen_ = Window::CreateOffscreen(Screen::width(), Screen::height());
    if (!offscreen_) return false;
    try {
        Attach(*offscreen_);
    } catch (const std::exception& e) {
        EngineLog::Error(std::string("The renderer cannot start: ") + e.what());
        offscreen_.reset();
        return false;
    }
    return true;
}

int RenderSystem::OutputWidth() const {
    // A visible window sets the output size, with at least 1 pixel so that a zero width never
    // reaches a target. An off-screen context follows Screen instead.
    return window_ && !window_->isOffscreen() ? std::max(1, window_->width()) : Screen::width();
}

int RenderSystem::OutputHeight() const {
    return window_ && !window_->isOffscreen() ? std::max(1, window_->height()) : Screen::height();
}

// ---- culling ----

bool RenderSystem::Culled(const Item& item, const Camera& camera, const Matrix4x4& viewProjection) const {
    if (!camera.IsLayerVisible(item.layer)) return true;
    const float distance = camera.layerCullDistances[item.layer];
    if (distance > 0) {
        const Vector3 forward = camera.transform()->forward();
        const Vector3 e = item.bounds.extents;
        // Depth of the box's nearest point along the view direction, not its straight-line
        // distance. A box centred 50 ahead with extent 5 along the view has nearest = 45: a cull
        // distance of 40 drops it, 48 keeps it. A distance of 0 turns this test off for the layer.
        const float nearest =
            Vector3::Dot(item.bounds.center - camera.transform()->position(), forward) -
            (std::fabs(forward.x) * e.x + std::fabs(forward.y) * e.y + std::fabs(forward.z) * e.z);
        if (nearest > distance) return true;
    }
    return frustumCulling && OutsideFrustum(FrustumPlanes(viewProjection), item.bounds);
}

void RenderSystem::PrepareItems() {
    // Rebuilding the list invalidates every Item pointer taken from it, so it must not happen
    // while a camera is being drawn. Items also point at the filter's own mesh pointer, so they
    // hold only as long as the filters do.
    items_.clear();
    for (MeshRenderer* r : renderers_) {
        MeshFilter* f = r->filter();
        if (!f || !f->mesh) continue;
        Item item{r, &f->mesh, r->transform()->localToWorldMatrix(), {}, r->gameObject()->layer};
        // Layers are bits 0 to 31 of a mask; skipping others here also keeps Culled's index into
        // layerCullDistances in range.
        if (item.layer < 0 || item.layer > 31) continue;
        item.bounds = TransformBounds(f->mesh->bounds(), item.model);
        items_.push_back(item);
    }
}

void RenderSystem::CollectVisible(const Camera& camera, std::vector<MeshRenderer*>& out) {
    out.clear();
    PrepareItems();
    const Matrix4x4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
    for (const Item& item : items_)
        if (!Culled(item, camera, vp)) out.push_back(item.renderer);
}

// ---- drawing ----

void RenderSystem::OnRender() {
    // Cleared first so that a frame that is not drawn, or that throws halfway, is skipped by
    // OnFrameEnd.
    drawing_ = false;
    const int frame = Time::frameCount();
    const bool shotDue = std::any_of(screenshots_.begin(), screenshots_.end(),
                                     [frame](const Screenshot& s) { return s.frame <= frame; });
    if (shotDue && !device_ && !EnsureContext()) {
        for (const Screenshot& s : screenshots_)
            if (s.frame <= frame) EngineLog::Error("Screenshot " + s.path + " failed: no GL context");
        // Removes the failed requests so they are not tried and logged again next frame; those for
        // later frames stay queued.
        std::erase_if(screenshots_, [frame](const Screenshot& s) { return s.frame <= frame; });
        screenshotStatus_ = ScreenshotStatus::Failed;
    }
    if (device_) {
        window_->MakeCurrent();
        try {
            Draw();
            drawing_ = true;
        } catch (const std::exception& e) {
            // Due screenshots stay in the list, so the next frame that draws takes them.
            EngineLog::Error(std::string("Frame not drawn: ") + e.what());
        }
    }
    // Runs without a context too, so that expired lines do not pile up in a headless run.
    PruneDebugLines();
}

void RenderSystem::Draw() {
    stats_ = Stats();
    if (++framesSinceSweep_ >= 120) {
        device_->Sweep();
        framesSinceSweep_ = 0;
    }
    PrepareItems();

    // Off-screen cameras go first so that an on-screen view showing one of their textures gets
    // this frame's picture.
    for (Camera* c : DrawOrder(cameras_, true)) {
        GlDevice::Target* t = device_->TargetFor(c->targetTexture);
        device_->Bind(*t);
        device_->Clear(true, true, Color::black());
        DrawCamera(*c, false);
    }

    const int w = OutputWidth(), h = OutputHeight();
    device_->EnsureTarget(targets_->frame, w, h);
    const float scale = Mathf::Clamp(QualitySettings::renderScale(), 0.1f, 1.0f);
    // At 1920 x 1080 a scale of 0.5 gives a 960 x 540 scene target, stretched to the frame below.
    // At 1 the sizes match, so cameras draw straight into the frame and the scene target is
    // released.
    const int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
    const bool scaled = sw != w || sh != h;
    sceneScaled_ = scaled;
    if (scaled)
        device_->EnsureTarget(targets_->scene, sw, sh);
    else
        device_->ReleaseTarget(targets_->scene);
    const GlDevice::Target& scene = scaled ? targets_->scene : targets_->frame;
    device_->Bind(scene);
    // Gives a defined background even with no camera, or with one whose clear flags are Nothing.
    device_->Clear(true, true, Color::black());
    for (Camera* c : DrawOrder(cameras_, false)) DrawCamera(*c, true);
    if (scaled) device_->Blit(targets_->scene, targets_->frame.fbo, w, h);
    if (!probes_.empty()) {
        device_->EnsureTarget(targets_->probe, w, h);
        device_->Bind(targets_->probe);
        MeasureProbes(w, h);
    }
    // Scaling and probes leave other targets in use, while overlays expect to draw into the frame.
    device_->Bind(targets_->frame);
}

void RenderSystem::DrawCamera(const Camera& camera, bool onScreen) {
    ++stats_.cameras;

    const Matrix4x4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
    GlDevice::Lighting lighting;
    lighting.direction = Vector3::down();
    // Without a light the colour stays black, leaving only the ambient term.
    lighting.color = Color::black();
    lighting.ambient = RenderSettings::ambientLight();
    if (Light* light = mainLight()) {
        lighting.direction = light->direction();
        lighting.color = light->color * light->intensity;
        if (onScreen &&
            DrawShadows(camera, *light, lighting.lightViewProjection, lighting.shadowNormalOffset)) {
            lighting.shadows = true;
            // The shadow pass draws into its own target, so the camera's must be bound again
            // before the clear and the meshes below.
            device_->Bind(sceneScaled_ ? targets_->scene : targets_->frame);
        }
    }
    // Only SolidColor wipes the colour; other flags except Nothing clear depth alone, so this
    // camera draws on top of the earlier picture.
    if (camera.clearFlags != CameraClearFlags::Nothing)
        device_->Clear(camera.clearFlags == CameraClearFlags::SolidColor, true, camera.backgroundColor);
    lighting.eye = camera.transform()->position();
    lighting.forward = camera.transform()->forward();
    if (RenderSettings::fog()) {
        // Never past the far plane: what it cuts off has faded out already.
        lighting.fog = true;
        lighting.fogColor = RenderSettings::fogColor();
        lighting.fogEnd = std::min(RenderSettings::fogEndDistance(), camera.farClipPlane);
        // The start follows the clamped end, so it never passes it: fog of 150 to 600 becomes 150
        // to 300 with a far plane at 300, and 100 to 100 with one at 100.
        lighting.fogStart = std::min(RenderSettings::fogStartDistance(), lighting.fogEnd);
    }
    device_->BeginMeshes(vp, lighting);

    std::vector<const Item*> visible;
    visible.reserve(items_.size());
    for (const Item& item : items_) {
        if (Culled(item, camera, vp))
            ++stats_.renderersCulled;
        else
            visible.push_back(&item);
    }
    DrawMeshes(visible);
    DrawParticles(camera, vp);
    if (onScreen && drawDebugLines) device_->DrawLines(vp, debugLines_);
}

void RenderSystem::DrawParticles(const Camera& camera, const Matrix4x4& viewProjection) {
    const Vector3 eye = camera.transform()->position();
    const Vector3 forward = camera.transform()->forward();
    const Vector3 right = camera.transform()->right();
    const Vector3 up = camera.transform()->up();
    std::vector<std::pair<float, ParticleSystem*>> systems;
    for (ParticleSystem* p : particles_)
        if (p->particleCount() > 0 && camera.IsLayerVisible(p->gameObject()->layer))
            systems.emplace_back(Vector3::Dot(p->transform()->position() - eye, forward), p);
    // Blending needs far before near, so systems are sorted by the depth of their transform and
    // then particles within each system. Particles of two overlapping systems are not sorted
    // against each other.
    std::stable_sort(systems.begin(), systems.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<std::pair<float, const ParticleSystem::Particle*>> order;
    std::vector<GlDevice::ParticleVertex> quads;
    for (const auto& [depth, system] : systems) {
        order.clear();
        for (const ParticleSystem::Particle& p : system->particles())
            order.emplace_back(Vector3::Dot(p.position - eye, forward), &p);
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        quads.clear();
        for (const auto& [d, p] : order) {
            // Drops particles whose centre is behind the camera or nearer than the near plane.
            if (d < camera.nearClipPlane) continue;
            const float half = system->SizeOf(*p) * 0.5f;
            const Color c = system->ColorOf(*p);
            const Vector3 r = right * half, u = up * half;
            const Vector3 corners[4] = {p->position - r - u, p->position + r - u, p->position + r + u,
                                        p->position - r + u};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles, 0-1-2 and 0-2-3, make six vertices per particle, which the count
            // below divides by. The corners use the camera's right and up, so each quad faces the
            // view.
            for (int k : {0, 1, 2, 0, 2, 3})
                quads.push_back(
                    {corners[k].x, corners[k].y, corners[k].z, uvs[k][0], uvs[k][1], c.r, c.g, c.b, c.a});
        }
        if (quads.empty()) continue;
        device_->DrawParticles(viewProjection, quads, system->additive, system->texture);
        ++stats_.drawCalls;
        stats_.particlesDrawn += static_cast<int>(quads.size() / 6);
    }
}

void RenderSystem::PruneDebugLines() {
    const double now = Time::unscaledTimeAsDouble();
    // Pruning follows drawing, so a line already due to expire still shows in the frame being
    // drawn. Unscaled time lets lines expire while the game is paused.
    std::erase_if(debugLines_, [now](const DebugLines::Line& l) { return l.until <= now; });
}

// ---- frame end, screenshots, read-back ----

void RenderSystem::OnFrameEnd() {
    if (!drawing_) return;
    drawing_ = false;
    window_->MakeCurrent();
    const int frame = Time::frameCount();
    for (auto it = screenshots_.begin(); it != screenshots_.end();) {
        // Requests for this frame or an earlier one are taken now. They are erased even if writing
        // fails, so there is no second try.
        if (it->frame > frame) {
            ++it;
            continue;
        }
        const bool ok = device_->Read(targets_->frame).WritePng(it->path);
        screenshotStatus_ = ok ? ScreenshotStatus::Written : ScreenshotStatus::Failed;
        if (ok) EngineLog::Info("Screenshot written: " + it->path);
        it = screenshots_.erase(it);
    }
    ReportProbes();
    // Framebuffer 0 is the window's own. The frame is stretched if the window changed size since
    // it was drawn.
    if (!window_->isOffscreen()) device_->Blit(targets_->frame, 0, window_->width(), window_->height());
}

void RenderSystem::RequestScreenshot(std::string path, int frame) {
    screenshots_.push_back({std::move(path), frame});
    screenshotStatus_ = ScreenshotStatus::Pending;
}

PixelBuffer RenderSystem::ReadFrame() {
    // A zero fbo means that no frame target has been made yet.
    if (!device_ || !targets_->frame.fbo) return PixelBuffer();
    window_->MakeCurrent();
    return device_->Read(targets_->frame);
}

PixelBuffer RenderSystem::ReadPixels(const std::shared_ptr<RenderTexture>& texture) {
    if (!device_ || !texture) return PixelBuffer();
    window_->MakeCurrent();
    return device_->Read(*device_->TargetFor(texture));
}

unsigned int RenderSystem::TextureHandle(const std::shared_ptr<Texture2D>& texture) {
    if (!device_) return 0;
    window_->MakeCurrent();
    return device_->TextureHandle(texture);
}

unsigned int RenderSystem::TextureHandle(const std::shared_ptr<RenderTexture>& texture) {
    if (!device_ || !texture) return 0;
    window_->MakeCurrent();
    return device_->TargetFor(texture)->color;
}

}  // namespace Engine
