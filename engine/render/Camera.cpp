/*
 * Registers enabled cameras with the render system and converts points between world, viewport and
 * screen space. Viewport x and y run from 0 to 1 across the picture, and z carries the depth in
 * front of the camera through each conversion. Screen conversions go through viewport space, with
 * the size taken from the target texture or, without one, the screen.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace Engine {

Camera::~Camera() {
    if (RenderSystem* rs = RenderSystem::Find()) rs->Unregister(this);
}

void Camera::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(this);
}

void Camera::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Find()) rs->Unregister(this);
}

// The first camera tagged MainCamera wins, then the first of any tag. Cameras drawing to a texture
// are passed over, so the result can be null even when cameras exist.
Camera* Camera::main() {
    RenderSystem* rs = RenderSystem::Find();
    if (!rs) return nullptr;
    Camera* fallback = nullptr;
    for (Camera* c : rs->cameras()) {
        if (c->targetTexture) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (!fallback) fallback = c;
    }
    return fallback;
}

std::vector<Camera*> Camera::allCameras() {
    RenderSystem* rs = RenderSystem::Find();
    return rs ? rs->cameras() : std::vector<Camera*>{};
}

int Camera::allCamerasCount() {
    RenderSystem* rs = RenderSystem::Find();
    return rs ? static_cast<int>(rs->cameras().size()) : 0;
}

int Camera::pixelWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}
int Camera::pixelHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}

float Camera::aspect() const {
    // A value from SetAspect overrides the picture's shape. Otherwise 1920 × 1080 gives about
    // 1.78, and a height of zero gives 1 instead of a division by zero.
    if (aspect_) return *aspect_;
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / h : 1.0f;
}

void Camera::SetAspect(float aspect) {
    // Zero, negative, infinite and NaN values are ignored, leaving the earlier aspect in force.
    if (aspect > 0 && std::isfinite(aspect)) aspect_ = aspect;
}

bool Camera::IsLayerVisible(int layer) const {
    // Shifting by 32 or more is undefined, so the range is checked first. A mask of 5 shows layers
    // 0 and 2.
    if (layer < 0 || layer > 31) return false;
    return (static_cast<uint32_t>(cullingMask) >> layer) & 1u;
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    // Scale is fixed at one, so a scaled object does not stretch the view.
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return cameraToWorldMatrix().inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // Perspective divide by the depth; a point on the camera plane has no projection, so it lands at
    // infinity.
    const float sx = view.x / (view.z * tanHalf * aspect());
    const float sy = view.y / (view.z * tanHalf);
    // With a 90 degree field of view and aspect 1, view point (1, 0, 2) becomes (0.75, 0.5, 2).
    // Points behind the camera come out mirrored, with a negative z to tell them by.
    return {(sx + 1.0f) * 0.5f, (sy + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

// Undoes WorldToViewportPoint, taking z as the depth. At depth 0 every viewport point lands on the
// camera itself.
Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    const float z = viewport.z;
    const Vector3 view{(viewport.x * 2.0f - 1.0f) * tanHalf * aspect() * z,
                       (viewport.y * 2.0f - 1.0f) * tanHalf * z, z};
    return transform()->position() + transform()->rotation() * view;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    return {w > 0 ? screen.x / w : 0.0f, h > 0 ? screen.y / h : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return {viewport.x * pixelWidth(), viewport.y * pixelHeight(), viewport.z};
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    const Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    // The direction runs from the camera through the near-plane point, so nearClipPlane must not
    // be 0, or the two would coincide.
    return Ray(onNear, onNear - transform()->position());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::Reflect(Reflector<Camera>& r) {
    r.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth);
    r.Property<std::vector<float>>(
        "layerCullDistances",
        [](const Camera& c) {
            return std::vector<float>(c.layerCullDistances.begin(), c.layerCullDistances.end());
        },
        [](Camera& c, std::vector<float> d) {
            // Zeroed first, so a short list leaves the remaining layers at 0; entries beyond the
            // array's size are dropped.
            c.layerCullDistances.fill(0.0f);
            for (size_t i = 0; i < d.size() && i < c.layerCullDistances.size(); ++i)
                c.layerCullDistances[i] = d[i];
        });
}

TOLVARAN_COMPONENT(Camera, "Camera");

}  // namespace Engine
