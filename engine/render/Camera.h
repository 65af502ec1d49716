#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Ray.h"
#include "engine/render/RenderTexture.h"

namespace Engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

// A perspective view of the scene. Camera space is left-handed like the world: the camera looks down its +Z.
// Screen points are in pixels from the bottom-left corner of the camera's target (the screen, or
// targetTexture) with z the distance in front of the camera; viewport points are the same in [0, 1]. All of
// the maths works without a GL context.
class Camera : public Behaviour {
public:
    const char* TypeName() const override { return "Camera"; }
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    // Bit n set: objects on layer n are drawn.
    int cullingMask = -1;
    // Per-layer view distance; 0 means the far plane. An object whose box lies wholly beyond its layer's
    // distance (measured along the view direction) is not drawn.
    std::array<float, 32> layerCullDistances{};
    // Cameras draw from lowest to highest depth.
    float depth = 0.0f;
    // Set: the camera draws into this texture and never counts as the main camera.
    std::shared_ptr<RenderTexture> targetTexture;

    // The first enabled on-screen camera tagged "MainCamera", else the first enabled on-screen camera.
    static Camera* main();
    // Every enabled camera, on- and off-screen, in the order they were enabled.
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height of the target, unless set explicitly.
    float aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { aspect_.reset(); }
    bool IsLayerVisible(int layer) const;

    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the point (z is ignored).
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector<Camera>& r);

private:
    std::optional<float> aspect_;
};

}  // namespace Engine
