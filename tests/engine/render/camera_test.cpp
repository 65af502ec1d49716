/*
 * Checks the camera's projection three ways: against points worked out by hand, against its own
 * inverse, and against the matrices it hands out. The remaining tests cover where the aspect comes
 * from and which cameras the static queries return. Those queries are read again after each change
 * of tag, target, enabled state or active state, so the tests depend on the order of their steps.
 * Since a camera without a target texture takes its size from Screen, the fixture fixes the
 * resolution and restores the default afterwards.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

class CameraTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Screen::SetResolution(800, 600, false);
    }
    void TearDown() override {
        Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight, false);
        RuntimeTest::TearDown();
    }
    // The object gets no tag, so a test that needs a tagged main camera sets the tag itself. With
    // the default arguments the camera sits at the origin and looks along +Z.
    Camera* MakeCamera(const std::string& name, Vector3 position = {}, Vector3 euler = {}) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, ProjectsKnownPointsInALeftHandedView) {
    Screen::SetResolution(200, 100);
    Camera* cam = MakeCamera("Cam");
    cam->fieldOfView = 90.0f;  // tan(45) = 1: at depth 5 the view is 5 up, 10 across (aspect 2)
    struct Case {
        Vector3 world, screen;
    };
    // Screen x and y are pixels from the bottom left, and z is the depth in world units. For the
    // last case, -2.5 is half of the 5 units below the centre, so the point lies a quarter of the
    // way up: 0.25 * 100 = 25.
    const Case cases[] = {
        {{0, 0, 5}, {100, 50, 5}},   // straight ahead: the centre
        {{5, 0, 5}, {150, 50, 5}},   // +X is to the right
        {{10, 0, 5}, {200, 50, 5}},  // the right edge
        {{-10, 5, 5}, {0, 100, 5}},  // top-left corner
        {{0, -2.5f, 5}, {100, 25, 5}},
    };
    for (const Case& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f);
    // The sign of z is what tells a point behind the camera from one in front.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0.0f) << "behind the camera";
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughRaysAndWorldPoints) {
    // Moved and turned about all three axes, so a mix-up of axes or of rotation order cannot
    // cancel out as it might for a camera at the origin.
    Camera* cam = MakeCamera("Cam", {1, 2, -10}, {10, 30, 5});
    cam->fieldOfView = 50.0f;
    const Vector3 forward = cam->transform()->forward();
    for (Vector3 s : {Vector3{400, 300, 0}, Vector3{0, 0, 0}, Vector3{799, 10, 0}, Vector3{123, 456, 0}}) {
        const Ray ray = cam->ScreenPointToRay(s);
        // The dot product measures depth along the view direction, not distance. A ray through a
        // corner starts farther from the camera than one through the centre, yet both start at the
        // same depth.
        EXPECT_NEAR(Vector3::Dot(ray.origin - cam->transform()->position(), forward), cam->nearClipPlane,
                    1e-4f)
            << "rays start on the near plane";
        // Every point along one ray must project to the pixel the ray came from, however far away
        // it is.
        for (float along : {1.0f, 20.0f, 300.0f}) {
            const Vector3 back = cam->WorldToScreenPoint(ray.GetPoint(along));
            EXPECT_NEAR(back.x, s.x, 0.01f);
            EXPECT_NEAR(back.y, s.y, 0.01f);
        }
        // Here z is an input: the depth at which to place the point. Projecting it again must give
        // back the same 42.
        const Vector3 world = cam->ScreenToWorldPoint({s.x, s.y, 42.0f});
        ExpectNear(cam->WorldToScreenPoint(world), {s.x, s.y, 42.0f}, 0.01f);
    }
}

TEST_F(CameraTest, TheMatrixTheGpuUsesAgreesWithTheCpuProjection) {
    Camera* cam = MakeCamera("Cam", {-3, 4, 2}, {25, -70, 0});
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 200.0f;
    // Read from right to left: world to camera space first, then the projection.
    const Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{-20, 1, 7}, Vector3{-10, 10, 3}}) {
        const Vector3 ndc = vp.MultiplyPoint(p);
        const Vector3 viewport = cam->WorldToViewportPoint(p);
        // Clip coordinates run from -1 to 1 and viewport coordinates from 0 to 1, so -1 maps to 0,
        // 0 to 0.5 and 1 to 1.
        EXPECT_NEAR((ndc.x + 1) * 0.5f, viewport.x, 1e-4f);
        EXPECT_NEAR((ndc.y + 1) * 0.5f, viewport.y, 1e-4f);
    }
    // Depth: the near plane maps to -1 and the far plane to +1.
    const Vector3 f = cam->transform()->forward(), o = cam->transform()->position();
    EXPECT_NEAR(vp.MultiplyPoint(o + f * cam->nearClipPlane).z, -1.0f, 1e-4f);
    EXPECT_NEAR(vp.MultiplyPoint(o + f * cam->farClipPlane).z, 1.0f, 1e-3f);
}

TEST_F(CameraTest, AspectFollowsTheTarget) {
    Camera* cam = MakeCamera("Cam");
    EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 600.0f);
    Screen::SetResolution(1000, 250);
    EXPECT_FLOAT_EQ(cam->aspect(), 4.0f);
    EXPECT_EQ(cam->pixelWidth(), 1000);
    // A target texture takes the place of the screen as the source of size: 64 / 128 = 0.5, and
    // the centre column moves to x = 32.
    cam->targetTexture = RenderTexture::Create(64, 128);
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
    EXPECT_EQ(cam->pixelHeight(), 128);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 10}).x, 32.0f, 1e-3f);
    // An explicit aspect wins over the target until it is reset. The reset returns to the
    // texture's 0.5, not the screen's 4, because the target is still set.
    cam->SetAspect(2.0f);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
}

TEST_F(CameraTest, MainPrefersTheTaggedOnScreenCameraAndNeverAnOffScreenOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Given the tag on purpose: having a target texture must rule the camera out even so.
    Camera* offscreen = MakeCamera("ModelView");
    offscreen->gameObject()->tag = "MainCamera";
    offscreen->targetTexture = RenderTexture::Create(32, 32);
    EXPECT_EQ(Camera::main(), nullptr) << "an off-screen camera is never the main camera";

    Camera* first = MakeCamera("First");
    Camera* tagged = MakeCamera("Tagged");
    EXPECT_EQ(Camera::main(), first) << "without a tagged on-screen camera, the first enabled on-screen one";
    tagged->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), tagged);

    // Disabling the component and deactivating its object are separate switches, and either one
    // must hand the role to the next camera. Undoing it must give the role back.
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    tagged->SetEnabled(true);
    tagged->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    tagged->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), tagged);

    Object::Destroy(tagged->gameObject());
    // Destroy is deferred, so a frame has to run before the camera is gone.
    Frames(1);
    EXPECT_EQ(Camera::main(), first);
}

TEST_F(CameraTest, AllCamerasListsTheEnabledOnesInOrder) {
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    // Unlike main(), the full list includes cameras that draw into a texture.
    b->targetTexture = RenderTexture::Create(16, 16);
    Camera* c = MakeCamera("C");
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{a, b, c}));
    EXPECT_EQ(Camera::allCamerasCount(), 3);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, c}));
    // The immediate form takes effect at once, so no frame is needed before the next query.
    Object::DestroyImmediate(c->gameObject());
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b}));
}

// Uses no fixture, so no runtime is up: the static queries must still answer, with null and an
// empty list.
TEST(CameraWithoutRuntime, HasNoCameras) {
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(Camera::allCameras().empty());
}

}  // namespace
