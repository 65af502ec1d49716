// The renderer's mesh passes: batching into instanced draws, the sun's shadow map and the id pass of probes.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderBatch.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

namespace {

// How far behind the shadowed volume (toward the sun) casters still count: tall buildings outside the view
// still throw their shadows into it.
constexpr float kCasterReach = 150.0f;

// Spreads the low 24 bits over red, green and blue, lowest byte first; dividing by 255 lets an
// 8-bit target store each byte exactly. Id 300 becomes red 44 and green 1.
Color IdColor(uint32_t id) {
    return {static_cast<float>(id & 255u) / 255.0f, static_cast<float>((id >> 8) & 255u) / 255.0f,
            static_cast<float>((id >> 16) & 255u) / 255.0f, 1.0f};
}

// The inverse of IdColor: red 44 and green 1 give 44 + 256 = 300. Alpha is ignored.
uint32_t IdOf(Color32 c) {
    return static_cast<uint32_t>(c.r) | (static_cast<uint32_t>(c.g) << 8) |
           (static_cast<uint32_t>(c.b) << 16);
}

// The root counts as below itself.
bool Below(const Transform* t, const Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

}  // namespace

// Fills batches_ and the instance list, and rewrites `items` in the same sorted order, so a
// batch's first and count index both. Each call overwrites the last result, so a pass must hand
// its instances to the device and draw its batches before the next one builds.
void RenderSystem::BuildBatches(std::vector<const Item*>& items,
                                const std::function<Color(const Item&)>& color) {
    auto& keyed = instances_->keyed;
    keyed.clear();
    for (const Item* item : items) {
        const Material& m = item->renderer->material;
        keyed.push_back({(*item->mesh)->id(), m.texture.get(), m.lit, GlDevice::Mirrors(item->model), item});
    }
    // Items keep their order inside a batch, so instanced and one-by-one drawing lay down the same depths.
    std::sort(keyed.begin(), keyed.end(), [](const Instances::Keyed& a, const Instances::Keyed& b) {
        // std::sort is not stable, so the item's address is the last key; within one array,
        // addresses rise with the index.
        return std::tie(a.mesh, a.texture, a.lit, a.mirrored, a.item) <
               std::tie(b.mesh, b.texture, b.lit, b.mirrored, b.item);
    });
    batches_.clear();
    auto& list = instances_->list;
    list.clear();
    items.clear();
    for (size_t i = 0; i < keyed.size(); ++i) {
        const Instances::Keyed& k = keyed[i];
        // Sorting has put equal keys side by side, so comparing with the previous one is enough.
        // Keys A, A, B give a batch with first 0 and count 2, then one with first 2 and count 1.
        const bool same = i > 0 && keyed[i - 1].mesh == k.mesh && keyed[i - 1].texture == k.texture &&
                          keyed[i - 1].lit == k.lit && keyed[i - 1].mirrored == k.mirrored;
        if (same)
            ++batches_.back().count;
        else
            batches_.push_back({k.item, static_cast<int>(list.size()), 1, k.mirrored});
        items.push_back(k.item);
        list.push_back(GlDevice::MakeInstance(k.item->model, color(*k.item)));
    }
}

void RenderSystem::DrawMeshes(const std::vector<const Item*>& visible) {
    // Copied because BuildBatches reorders the list it is given.
    batchItems_ = visible;
    BuildBatches(batchItems_, [](const Item& item) { return item.renderer->DrawColor(); });
    device_->SetInstances(instances_->list);
    for (const Batch& b : batches_) {
        // The head's material can stand for the whole batch, since texture and lit flag are part
        // of the key and colour travels with each instance.
        const Material& m = b.head->renderer->material;
        const int calls =
            device_->DrawBatch(*b.head->mesh, b.first, b.count, instancing, m.lit, b.mirrored, m.texture);
        stats_.drawCalls += calls;
        if (calls > 0) stats_.renderersDrawn += b.count;
    }
}

bool RenderSystem::DrawShadows(const Camera& camera, const Light& light, Matrix4x4& lightViewProjection,
                               float& normalOffset) {
    const int size = QualitySettings::shadowMapSize();
    const float distance = std::min(QualitySettings::shadowDistance(), camera.farClipPlane);
    // Nothing has been drawn and neither output written at this point, so a caller may use them
    // only after a true result.
    if (!shadows || size <= 0 || distance <= camera.nearClipPlane || light.intensity <= 0) return false;

    // A sphere around the view volume's first `distance` units, seen from the sun.
    const Vector3 eye = camera.transform()->position();
    const Vector3 forward = camera.transform()->forward();
    const float halfHeight = distance * std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
    const float halfWidth = halfHeight * camera.aspect();
    const float half = distance * 0.5f;
    // The sphere is centred halfway along the view and reaches the far corners. With distance 40,
    // a 90 degree field of view and aspect 1, it is sqrt(20² + 40² + 40²) = 60. It does not depend
    // on where the camera looks, so the texel size stays the same while the camera turns.
    const float radius = std::sqrt(half * half + halfHeight * halfHeight + halfWidth * halfWidth);
    const Vector3 sun = light.direction();
    // With the sun almost straight overhead, the usual up vector is nearly parallel to its
    // direction and would not fix a rotation.
    const Vector3 up = std::fabs(sun.y) > 0.99f ? Vector3::forward() : Vector3::up();
    // Rotation only, with no camera position in it, so the texel grid used below stays fixed in
    // the world.
    const Matrix4x4 view =
        Matrix4x4::TRS(Vector3::zero(), Quaternion::LookRotation(sun, up), Vector3::one()).inverse();
    Vector3 centre = view.MultiplyPoint3x4(eye + forward * half);
    // Whole texels, so the shadows' edges stand still while the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(size);
    centre.x = std::floor(centre.x / texel) * texel;
    centre.y = std::floor(centre.y / texel) * texel;
    lightViewProjection =
        Matrix4x4::Ortho(centre.x - radius, centre.x + radius, centre.y - radius, centre.y + radius,
                         centre.z - radius - kCasterReach, centre.z + radius) *
        view;
    // Tied to the texel size because coarser maps need a larger push: radius 60 on 512 texels
    // gives texels of about 0.23 and an offset of about 0.35.
    normalOffset = texel * 1.5f;

    // Unlit surfaces (flashes, markers) neither cast nor take shadows.
    casters_.clear();
    for (const Item& item : items_) {
        if (!item.renderer->material.lit || !camera.IsLayerVisible(item.layer)) continue;
        const Vector3 p = view.MultiplyPoint3x4(item.bounds.center);
        // The box is treated as a sphere through its corners, so the test may keep a caster that
        // misses the volume but does not drop one that touches it.
        const float reach = item.bounds.extents.magnitude();
        if (std::fabs(p.x - centre.x) > radius + reach || std::fabs(p.y - centre.y) > radius + reach ||
            p.z - reach > centre.z + radius || p.z + reach < centre.z - radius - kCasterReach)
            continue;
        casters_.push_back(&item);
    }
    stats_.shadowCasters = static_cast<int>(casters_.size());
    // The depth pass writes no colour, so any constant will do.
    BuildBatches(casters_, [](const Item&) { return Color::black(); });
    device_->SetInstances(instances_->list);
    device_->BeginShadows(lightViewProjection, size);
    for (const Batch& b : batches_)
        stats_.shadowDrawCalls +=
            device_->DrawShadowBatch(*b.head->mesh, b.first, b.count, instancing, b.mirrored);
    return true;
}

// ---- probes ----

void RenderSystem::RequestProbe(GameObject* root, ProbeCallback done) {
    // The root is held by handle because it may be destroyed before the probe is measured; the
    // callback then gets an empty result.
    probes_.push_back({Handle<GameObject>(root), std::move(done), {}, false});
}

// Draws each item in a colour that encodes its index plus one, reads the picture back once, and
// lets all waiting probes count their pixels in it. Hidden parts do not count, because nearer
// items overwrite them.
void RenderSystem::MeasureProbes(int width, int height) {
    // Zero in every channel reads back as id 0, meaning no item, which is why ids start at 1.
    device_->Clear(true, true, Color(0, 0, 0, 0));
    const Item* base = items_.data();
    const Camera* top = nullptr;
    for (Camera* c : cameras_) {
        if (c->targetTexture) continue;
        // On equal depth the later camera wins, matching the stable sort below, where it is drawn
        // last.
        if (!top || c->depth >= top->depth) top = c;
    }
    std::vector<Camera*> order;
    for (Camera* c : cameras_)
        if (!c->targetTexture) order.push_back(c);
    std::stable_sort(order.begin(), order.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : order) {
        // Only depth is cleared between cameras, so ids from lower cameras remain wherever a later
        // one draws nothing.
        if (c->clearFlags != CameraClearFlags::Nothing) device_->Clear(false, true, Color::black());
        const Matrix4x4 vp = c->projectionMatrix() * c->worldToCameraMatrix();
        batchItems_.clear();
        for (const Item& item : items_)
            if (!Culled(item, *c, vp)) batchItems_.push_back(&item);
        // The index is the distance from the start of items_, so the pointers must lead into that
        // array and it must not be resized during this pass.
        BuildBatches(batchItems_,
                     [base](const Item& item) { return IdColor(static_cast<uint32_t>(&item - base) + 1); });
        device_->SetInstances(instances_->list);
        device_->BeginIds(vp);
        for (const Batch& b : batches_)
            device_->DrawIdBatch(*b.head->mesh, b.first, b.count, instancing, b.mirrored);
    }
    const PixelBuffer ids = device_->Read(targets_->probe);

    std::vector<char> inside(items_.size());
    for (Probe& probe : probes_) {
        if (probe.measured) continue;
        // Set before the early exits below, so a probe whose root is gone or off screen is still
        // reported.
        probe.measured = true;
        probe.result = ProbeResult();
        GameObject* root = probe.root.Get();
        if (!root) continue;
        const Transform* rootTransform = root->transform();
        // Counted over the registered renderers rather than the items, so one that has no item to
        // draw is included.
        for (MeshRenderer* r : renderers_)
            if (Below(r->transform(), rootTransform)) ++probe.result.renderers;
        for (size_t i = 0; i < items_.size(); ++i)
            inside[i] = Below(items_[i].renderer->transform(), rootTransform);
        for (const Color32& c : ids.pixels) {
            const uint32_t id = IdOf(c);
            if (id > 0 && id <= items_.size() && inside[id - 1]) ++probe.result.drawn;
        }
        if (!top) continue;
        // Starts inside out, so the first corner sets both ends. If no item belongs to the root it
        // stays that way, and the x0 > x1 test below leaves the rectangle at its default.
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!inside[i]) continue;
            const Bounds& b = items_[i].bounds;
            // The bits of k pick the sign on each axis: k = 5 is +x, -y, +z.
            for (int k = 0; k < 8; ++k) {
                const Vector3 corner =
                    b.center + Vector3{k & 1 ? b.extents.x : -b.extents.x, k & 2 ? b.extents.y : -b.extents.y,
                                       k & 4 ? b.extents.z : -b.extents.z};
                const Vector3 p = top->WorldToScreenPoint(corner);
                if (p.z <= 0) {
                    // A box reaching behind the camera may cover any part of the screen.
                    x0 = y0 = -INFINITY;
                    // Later corners cannot shrink an infinite range, so the result ends up as the
                    // whole screen.
                    x1 = y1 = INFINITY;
                    continue;
                }
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        }
        if (x0 > x1 || y0 > y1 || x1 < 0 || y1 < 0 || x0 >= width || y0 >= height) continue;
        // Clamped before the cast, because converting an infinity to int is undefined. The ends
        // are inclusive pixels: at width 800, a span from -20.5 to 900 becomes 0 to 799.
        probe.result.x0 = static_cast<int>(std::floor(std::max(x0, 0.0f)));
        probe.result.y0 = static_cast<int>(std::floor(std::max(y0, 0.0f)));
        probe.result.x1 = static_cast<int>(std::floor(std::min(x1, static_cast<float>(width - 1))));
        probe.result.y1 = static_cast<int>(std::floor(std::min(y1, static_cast<float>(height - 1))));
    }
}

void RenderSystem::ReportProbes() {
    // Finished probes leave probes_ before any callback runs, so a callback can request another
    // probe without disturbing the loop; the new one waits for the next measurement.
    std::vector<Probe> done;
    for (auto it = probes_.begin(); it != probes_.end();) {
        if (it->measured) {
            done.push_back(std::move(*it));
            it = probes_.erase(it);
        } else {
            ++it;
        }
    }
    for (Probe& p : done)
        if (p.done) p.done(p.result);
}

}  // namespace Engine
