/*
 * Draws small scenes in a window and compares pixels of the result with expected colours. A test
 * places a camera and shapes, runs a frame, reads the picture back, and projects a world point
 * through the camera to learn which pixel to look at. Changes to the scene therefore need another
 * Frames call before they can be seen in the next read. The quality level and ambient light are
 * global, so TearDown restores them.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

using namespace Engine;
using RenderTests::At;
using RenderTests::SameColor;

namespace {

// Differs from the shape colours used below, so a background pixel can be told from a drawn one.
const Color kSky{0.1f, 0.2f, 0.3f, 1.0f};

class SceneRenderTest : public RenderTests::WindowTest {
protected:
    void TearDown() override {
        // Some tests lower the quality level or set the ambient light; both are put back before
        // the base class tears down the window.
        QualitySettings::SetQualityLevel(QualitySettings::count() - 1);
        RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1.0f});
        WindowTest::TearDown();
    }
    // A grey ground plane, three coloured boxes and a camera looking down at them.
    void BuildTestScene() {
        // The boxes have their centres at y 0.5, so unit boxes stand on the ground plane.
        camera = MakeCamera({0, 4, -8}, {0, 0.5f, 0}, kSky);
        Shape("Ground", PrimitiveType::Plane, {0, 0, 0}, Color::gray());
        boxes = {Shape("Red", PrimitiveType::Box, {-2, 0.5f, 0}, Color::red()),
                 Shape("Green", PrimitiveType::Box, {0, 0.5f, 1}, Color::green()),
                 Shape("Blue", PrimitiveType::Box, {2, 0.5f, 0}, Color::blue())};
    }
    Camera* camera = nullptr;
    // Filled by BuildTestScene; tests that set up their own scene leave it empty.
    std::vector<MeshRenderer*> boxes;
};

TEST_F(SceneRenderTest, ClearColourWhereNothingIsDrawnAndEachBoxAtItsProjectedCentre) {
    BuildTestScene();
    Frames(1);
    ASSERT_TRUE(renderer->drawing() || renderer->hasContext());
    const PixelBuffer frame = renderer->ReadFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    // Pixel rows count up from the bottom, so kHeight - 5 is close to the top edge.
    EXPECT_TRUE(SameColor(frame.GetPixel(5, kHeight - 5), kSky)) << "the sky above the horizon";
    for (MeshRenderer* box : boxes) {
        const Vector3 p = camera->WorldToScreenPoint(box->transform()->position());
        // A positive z means the point lies in front of the camera; behind it, the projected x and
        // y would not name a meaningful pixel.
        ASSERT_GT(p.z, 0);
        EXPECT_TRUE(SameColor(At(frame, p), box->material.color)) << box->gameObject()->name;
    }
    EXPECT_TRUE(SameColor(At(frame, camera->WorldToScreenPoint({0, 0, -3})), Color::gray())) << "the ground";
    // The ground plane and the three boxes make 4.
    EXPECT_EQ(renderer->stats().renderersDrawn, 4);
}

TEST_F(SceneRenderTest, LitSurfacesTakeAmbientPlusTheLightAtItsAngle) {
    camera = MakeCamera({0, 0, -5}, {0, 0, 0}, kSky);
    const Color base{1.0f, 0.5f, 0.25f, 1.0f};
    MeshRenderer* box = Shape("Lit", PrimitiveType::Box, {0, 0, 0}, base, true);
    RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1.0f});
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({0, 60, 0});  // 60 degrees off the face's normal
    Light* light = sun->AddComponent<Light>();
    light->intensity = 0.5f;
    Frames(1);
    // The box is one unit deep around the origin, so z -0.5 is the middle of the face turned to
    // the camera.
    const Vector3 centre = camera->WorldToScreenPoint({0, 0, -0.5f});
    // Ambient 0.2 plus intensity 0.5 times cos 60° = 0.5 gives 0.45, so the red channel of 1.0
    // should be drawn as 0.45.
    const float shade = 0.2f + 0.5f * 0.5f;
    EXPECT_TRUE(SameColor(At(renderer->ReadFrame(), centre), base * shade));

    // A mirrored box turns its winding inside out; it must still show its lit outside face.
    box->transform()->SetLocalScale({-1, 1, 1});
    // The light now shines straight at the face, the cosine is 1, and the expected shade rises to
    // 0.2 + 0.5 = 0.7.
    sun->transform()->SetEulerAngles({0, 0, 0});
    Frames(1);
    EXPECT_TRUE(SameColor(At(renderer->ReadFrame(), centre), base * (0.2f + 0.5f)));

    light->SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(SameColor(At(renderer->ReadFrame(), centre), base * 0.2f)) << "ambient alone without a light";
}

TEST_F(SceneRenderTest, BackFacesAreNotDrawn) {
    camera = MakeCamera({0, 0, -4}, {0, 0, 0}, kSky);
    Shape("Facing", PrimitiveType::Quad, {-1, 0, 0}, Color::magenta());
    MeshRenderer* away = Shape("Away", PrimitiveType::Quad, {1, 0, 0}, Color::cyan());
    // Half a turn points the quad's front away from the camera, so its pixel must show the sky
    // behind it.
    away->transform()->SetEulerAngles({0, 180, 0});
    Frames(1);
    const PixelBuffer frame = renderer->ReadFrame();
    EXPECT_TRUE(SameColor(At(frame, camera->WorldToScreenPoint({-1, 0, 0})), Color::magenta()));
    EXPECT_TRUE(SameColor(At(frame, camera->WorldToScreenPoint({1, 0, 0})), kSky));
}

TEST_F(SceneRenderTest, TexturesMultiplyTheColourWithBottomLeftOrigin) {
    camera = MakeCamera({0, 0, -2}, {0, 0, 0}, kSky);
    MeshRenderer* quad = Shape("Picture", PrimitiveType::Quad, {0, 0, 0}, Color::white());
    auto tex = Texture2D::Create(2, 2);
    // Point filtering keeps neighbouring texels from blending, so a sample gives back the exact
    // colour of one texel.
    tex->filterMode = FilterMode::Point;
    tex->SetPixel(0, 0, {255, 0, 0, 255});
    tex->SetPixel(1, 0, {0, 255, 0, 255});
    tex->SetPixel(0, 1, {0, 0, 255, 255});
    tex->SetPixel(1, 1, {255, 255, 255, 255});
    tex->Apply();
    quad->material.texture = tex;
    quad->material.color = {1, 1, 1, 1};
    Frames(1);
    PixelBuffer frame = renderer->ReadFrame();
    // The quad spans -0.5 to 0.5, so points at ±0.25 are the middles of its quarters, one texel
    // each. Texel (0, 0) must appear at the lower left.
    EXPECT_TRUE(SameColor(At(frame, camera->WorldToScreenPoint({-0.25f, -0.25f, 0})), Color::red()));
    EXPECT_TRUE(SameColor(At(frame, camera->WorldToScreenPoint({0.25f, -0.25f, 0})), Color::green()));
    EXPECT_TRUE(SameColor(At(frame, camera->WorldToScreenPoint({-0.25f, 0.25f, 0})), Color::blue()));

    quad->material.color = {0.5f, 0.5f, 0.5f, 1};
    // The texel was white and is now black. Apply has to follow SetPixel before the next frame, or
    // the edit would not reach the drawn texture.
    tex->SetPixel(1, 1, {0, 0, 0, 255});
    tex->Apply();
    Frames(1);
    frame = renderer->ReadFrame();
    // The red texel times the 0.5 grey of the material gives 0.5 red.
    EXPECT_TRUE(SameColor(At(frame, camera->WorldToScreenPoint({-0.25f, -0.25f, 0})), {0.5f, 0, 0, 1}));
    EXPECT_TRUE(SameColor(At(frame, camera->WorldToScreenPoint({0.25f, 0.25f, 0})), Color::black()))
        << "an edited texture is uploaded again";
}

TEST_F(SceneRenderTest, AnOffScreenCameraDrawsIntoItsTextureOnly) {
    BuildTestScene();
    Camera* modelView = MakeCamera({0, 0.5f, -1.5f}, {0, 0.5f, 1}, Color::black());
    // Without this tag change the second camera would compete for Camera::main(), which must stay
    // the scene's own camera.
    modelView->gameObject()->tag = "Untagged";
    modelView->targetTexture = RenderTexture::Create(64, 48);
    Frames(1);
    EXPECT_EQ(Camera::main(), camera);
    const PixelBuffer picture = renderer->ReadPixels(modelView->targetTexture);
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    // The camera looks straight at the green box's centre, so the middle pixel of the 64 x 48
    // picture, (32, 24), lands on it.
    EXPECT_TRUE(SameColor(picture.GetPixel(32, 24), Color::green())) << "the green box fills its view";
    const PixelBuffer frame = renderer->ReadFrame();
    EXPECT_TRUE(SameColor(frame.GetPixel(5, kHeight - 5), kSky)) << "the main view is untouched";
    EXPECT_NE(renderer->TextureHandle(modelView->targetTexture), 0u);

    // Resizes a texture that has already been drawn into; the next frame must use the new size,
    // and the camera's aspect follows it: 32 / 32 = 1.
    modelView->targetTexture->SetSize(32, 32);
    Frames(1);
    EXPECT_EQ(renderer->ReadPixels(modelView->targetTexture).width, 32);
    EXPECT_FLOAT_EQ(modelView->aspect(), 1.0f);
}

TEST_F(SceneRenderTest, CamerasDrawInDepthOrderAndHonourTheirClearFlags) {
    BuildTestScene();
    // An overlay camera drawn after the main one, clearing depth only, showing only layer 8.
    Camera* overlay = MakeCamera({0, 0, -3}, {0, 0, 0}, Color::black());
    overlay->gameObject()->tag = "Untagged";
    overlay->depth = 1;
    // Keeps the colours of the main camera's picture but drops its depth values, so the marker
    // cannot be hidden by scene objects nearer to the other camera.
    overlay->clearFlags = CameraClearFlags::Depth;
    overlay->cullingMask = 1 << 8;
    MeshRenderer* marker = Shape("Marker", PrimitiveType::Box, {0, 0, 0}, Color::yellow());
    marker->gameObject()->layer = 8;
    // The complement of the overlay's mask: the main camera skips layer 8, so a yellow pixel can
    // come from the overlay alone.
    camera->cullingMask = ~(1 << 8);
    Frames(1);
    const PixelBuffer frame = renderer->ReadFrame();
    EXPECT_TRUE(SameColor(At(frame, overlay->WorldToScreenPoint({0, 0, 0})), Color::yellow()));
    // The overlay's background is black, so clearing the colour would have turned this corner
    // black.
    EXPECT_TRUE(SameColor(frame.GetPixel(5, kHeight - 5), kSky)) << "the overlay did not clear the colour";
}

TEST_F(SceneRenderTest, ALowerRenderScaleStillFillsTheWindow) {
    BuildTestScene();
    // The scene is drawn at less than window size and has to be scaled up, while the frame read
    // back keeps the full window size.
    QualitySettings::SetQualityLevel(0);
    ASSERT_LT(QualitySettings::renderScale(), 1.0f);
    Frames(1);
    const PixelBuffer frame = renderer->ReadFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    // A smaller picture left unscaled in the lower left would not reach this top right corner.
    EXPECT_TRUE(SameColor(frame.GetPixel(kWidth - 3, kHeight - 3), kSky));
    for (MeshRenderer* box : boxes)
        EXPECT_TRUE(SameColor(At(frame, camera->WorldToScreenPoint(box->transform()->position())),
                              box->material.color, 3))
            << box->gameObject()->name;
}

TEST_F(SceneRenderTest, ParticlesAndDebugLinesAreDrawn) {
    camera = MakeCamera({0, 0, -5}, {0, 0, 0}, Color::black());
    GameObject* fx = GameObject::Create("Flash");
    // Kept inactive until the settings are in place, because activation starts the effect and
    // fires the burst.
    fx->SetActive(false);
    ParticleSystem* p = fx->AddComponent<ParticleSystem>();
    // With no speed the particle stays at the origin, where the centre pixel is sampled; equal
    // start and end colours keep its age from changing the result.
    p->main.startSpeed = 0;
    p->main.startSize = 2;
    p->main.startColor = Color::white();
    p->main.loop = false;
    p->emission.rateOverTime = 0;
    p->emission.burstCount = 1;
    p->endColor = Color::white();
    p->additive = true;
    fx->SetActive(true);
    DebugLines::DrawLine({-10, 1, 0}, {10, 1, 0}, Color::red(), 0.0f, false);
    Frames(1);
    const PixelBuffer frame = renderer->ReadFrame();
    const Color32 centre = At(frame, camera->WorldToScreenPoint({0, 0, 0}));
    EXPECT_GT(centre.r, 200) << "the spot's bright middle";
    EXPECT_EQ(renderer->stats().particlesDrawn, 1);
    // The particle is 2 wide and reaches x ±1, so at x -1.5 the red line is clear of its additive
    // light.
    const Vector3 line = camera->WorldToScreenPoint({-1.5f, 1, 0});
    bool found = false;
    // Rounding can put the thin line one row above or below the projected point, so three rows are
    // searched.
    for (int dy = -1; dy <= 1; ++dy)
        found |= SameColor(frame.GetPixel(static_cast<int>(line.x), static_cast<int>(line.y) + dy),
                           Color::red(), 8);
    EXPECT_TRUE(found) << "the debug line crosses x " << line.x << " near y " << line.y;
    EXPECT_TRUE(SameColor(frame.GetPixel(5, 5), Color::black()));
}

}  // namespace
