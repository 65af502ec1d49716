/*
 * Draws canvases through the real renderer and checks single pixels of the frame that comes back.
 * Each test builds widgets at known pixel rects, runs a frame with Draw and compares colours at
 * points chosen a little away from the edges. Widget rects, pointer positions and frame pixels
 * share one coordinate system with its origin in the lower-left corner, so the same numbers serve
 * for all three. The last two tests cover the order of work inside a frame and the release of the
 * renderer when its window closes.
 */
#include <gtest/gtest.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/CanvasInput.h"
#include "engine/canvas/CanvasRenderer.h"
#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/RawImage.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Routine.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/render/RenderFixture.h"

using namespace Engine;
using RenderTests::SameColor;

namespace {

const Color kBackground{0.1f, 0.2f, 0.3f, 1.0f};

// The UI drawn for real over a camera's picture, in the render system's GL context (a window under Xvfb, an
// off-screen context without a display), read back from the frame.
class CanvasDrawing : public RenderTests::WindowTest {
protected:
    // The camera clears to kBackground, so a pixel of that colour means no widget was drawn there.
    void SetUp() override {
        WindowTest::SetUp();
        MakeCamera({0, 0, -10}, {0, 0, 0}, kBackground);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
    }
    // Zero anchors and a zero pivot make r's position the offset between the lower-left corners of
    // the parent and the widget, in the parent's units. Without a parent the widget goes directly
    // under the canvas.
    template <class G = Image>
    G* Widget(const std::string& name, Rect r, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, (parent ? parent : canvas)->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(r.size());
        rt->SetAnchoredPosition(r.position());
        return go->AddComponent<G>();
    }
    // One frame must run before the read, or widget changes made since the last frame would be
    // missing from the picture. The context check is an EXPECT because a fatal ASSERT can't be
    // used in a function that returns a value.
    PixelBuffer Draw() {
        Frames(1);
        EXPECT_TRUE(renderer->hasContext());
        return renderer->ReadFrame();
    }
    GameObject* canvas = nullptr;
};

TEST_F(CanvasDrawing, HalfFilledBarButtonAndText) {
    Image* bar = Widget("HealthBar", Rect(60, 200, 200, 20));
    bar->SetColor(Color::red());
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.5f);
    Image* buttonImage = Widget("Pause", Rect(20, 20, 60, 40));
    buttonImage->SetColor(Color::green());
    buttonImage->gameObject()->AddComponent<Button>();
    const Color yellow{1.0f, 1.0f, 0.0f, 1.0f};
    Text* label = Widget<Text>("Label", Rect(120, 40, 160, 60));
    label->SetText("HUD 50%");
    label->SetFontSize(32);
    label->SetColor(yellow);
    label->SetAlignment(TextAnchor::MiddleCenter);

    const PixelBuffer frame = Draw();
    // The fill ends in the middle of the bar: x 160.
    EXPECT_TRUE(SameColor(frame.GetPixel(62, 210), Color::red()));
    // The bar spans x 60 to 260 and half of its 200 pixels are filled, so 158 and 162 lie two
    // pixels either side of the end.
    EXPECT_TRUE(SameColor(frame.GetPixel(158, 210), Color::red()));
    EXPECT_TRUE(SameColor(frame.GetPixel(162, 210), kBackground));
    EXPECT_TRUE(SameColor(frame.GetPixel(250, 210), kBackground));
    EXPECT_TRUE(SameColor(frame.GetPixel(50, 40), Color::green()));
    // Glyph pixels in the text colour inside the label, none outside it.
    int inside = 0, outside = 0;
    // The scan reaches 10 pixels beyond the label on each side to catch glyphs that spill over.
    // The bar starts at y 200 and the button ends at x 80, so neither enters it.
    for (int y = 30; y < 110; ++y)
        for (int x = 110; x < 290; ++x) {
            // The small tolerance leaves out most of the blended pixels on glyph edges, which is
            // why the count below is only a lower bound.
            const bool isYellow = SameColor(frame.GetPixel(x, y), yellow, 8);
            const bool inRect = x >= 120 && x < 280 && y >= 40 && y < 100;
            (inRect ? inside : outside) += isYellow ? 1 : 0;
        }
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);

    // A tap on the drawn button clicks it.
    int clicks = 0;
    buttonImage->GetComponent<Button>()->onClick.Connect([&] { ++clicks; });
    CanvasInput::PointerDown(0, {50, 40});
    CanvasInput::PointerUp(0, {50, 40});
    EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasDrawing, ScissorBlendGreyAndSortOrder) {
    GameObject* clip = Widget<RectMask2D>("Clip", Rect(100, 100, 50, 50))->gameObject();
    // Placed relative to the clip, it covers x 20 to 270 on screen, so without the scissor both x
    // 95 and x 155 would be blue.
    Image* wide = Widget("Wide", Rect(-80, 10, 250, 30), clip);
    wide->SetColor(Color::blue());
    Image* half = Widget("Ghost", Rect(200, 100, 40, 40));
    half->SetColor(Color::white());
    auto* group = half->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    Image* grey = Widget("Locked", Rect(260, 100, 40, 40));
    grey->SetColor(Color::red());
    grey->SetMaterial(UIMaterial::Greyscale());

    GameObject* top = GameObject::Create("Top");
    top->AddComponent<RectTransform>();
    top->AddComponent<Canvas>()->sortingOrder = 10;
    GameObject* cover = GameObject::Create("Cover", top->transform());
    auto* coverRt = cover->AddComponent<RectTransform>();
    coverRt->SetAnchors({0, 0}, {0, 0});
    coverRt->SetPivot({0, 0});
    coverRt->SetSizeDelta({20, 20});
    coverRt->SetAnchoredPosition({10, 200});
    cover->AddComponent<Image>()->SetColor(Color::magenta());
    // Created after Cover and overlapping it, so creation order alone would put cyan on top at
    // (20, 210).
    Image* under = Widget("Under", Rect(0, 190, 40, 40));
    under->SetColor(Color::cyan());

    const PixelBuffer frame = Draw();
    EXPECT_TRUE(SameColor(frame.GetPixel(120, 120), Color::blue())) << "inside the clip";
    EXPECT_TRUE(SameColor(frame.GetPixel(95, 120), kBackground)) << "left of the clip";
    EXPECT_TRUE(SameColor(frame.GetPixel(155, 120), kBackground)) << "right of the clip";
    // Half of white over the background gives (0.55, 0.6, 0.65); the tolerance of 3 absorbs
    // rounding in the blend.
    EXPECT_TRUE(SameColor(frame.GetPixel(220, 120), Color::Lerp(kBackground, Color::white(), 0.5f), 3));
    // Pure red keeps only the red weight of the luminance sum: 0.299 * 1 + 0 + 0.
    const float lum = 0.299f;
    EXPECT_TRUE(SameColor(frame.GetPixel(280, 120), {lum, lum, lum, 1.0f}));
    EXPECT_TRUE(SameColor(frame.GetPixel(20, 210), Color::magenta())) << "the higher sorting order on top";
    EXPECT_TRUE(SameColor(frame.GetPixel(35, 225), Color::cyan()));
}

TEST_F(CanvasDrawing, RawImageShowsACameraRenderTargetAndSpritesSampleTheirTexture) {
    auto target = RenderTexture::Create(64, 64);
    Camera* second = MakeCamera({0, 0, -10}, {0, 0, 0}, Color::yellow());
    second->targetTexture = target;
    second->depth = -1;
    auto* raw = Widget<RawImage>("Map", Rect(10, 10, 100, 100));
    // Yellow shows up only if the second camera has filled the target before the canvas samples it
    // in the same frame.
    raw->SetTexture(CanvasTexture::FromRenderTexture(target));

    // A 2 x 1 texture: a green texel on the left, a red one on the right.
    auto picture = std::make_shared<CanvasTexture>(2, 1);
    picture->pixels = {0, 255, 0, 255, 255, 0, 0, 255};
    // The sprite takes just the right texel; linear filtering would blend the green neighbour into
    // the icon's left side.
    picture->linearFilter = false;
    Image* icon = Widget("Icon", Rect(200, 10, 40, 40));
    icon->SetSprite(Sprite::Create("right-half", picture, Rect(1, 0, 1, 1)));

    const PixelBuffer frame = Draw();
    EXPECT_TRUE(SameColor(frame.GetPixel(60, 60), Color::yellow()));
    EXPECT_TRUE(SameColor(frame.GetPixel(220, 30), Color::red()));
    // A changed picture is uploaded again.
    picture->pixels = {0, 255, 0, 255, 0, 0, 255, 255};
    // The pixels are assigned directly, so this call is what announces the change.
    picture->MarkChanged();
    EXPECT_TRUE(SameColor(Draw().GetPixel(220, 30), Color::blue()));
}

TEST_F(CanvasDrawing, MarkerFollowsA3DObjectThroughTheEndOfFrameWait) {
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    MeshRenderer* box = Shape("Target", PrimitiveType::Box, {2, 1, 0}, Color::gray());
    Image* marker = Widget("Marker", Rect(0, 0, 6, 6));
    // A centred pivot puts the middle of the marker, not its corner, on the projected point.
    marker->rectTransform()->SetPivot({0.5f, 0.5f});
    marker->SetColor(Color::magenta());
    // Copies the target's screen point to its own position once per frame. The loop has no exit of
    // its own and skips the frames in which the handle yields no object.
    struct Follow : Behaviour {
        Handle<Transform> target;
        Routine Run() {
            for (;;) {
                co_await WaitForEndOfFrame();
                if (Transform* t = target.Get())
                    transform()->SetPosition(Camera::main()->WorldToScreenPoint(t->position()));
            }
        }
    };
    auto* follow = marker->gameObject()->AddComponent<Follow>();
    follow->target.Reset(box->transform());
    follow->StartRoutine(follow->Run());
    // Brings the routine to its wait before the box moves. The next single frame must then resume
    // it after the move and before the UI is drawn, or the marker would still show at the old
    // point.
    Frames(1);
    box->transform()->SetPosition({-1, -0.5f, 0});
    const PixelBuffer frame = Draw();
    const Vector3 p = camera->WorldToScreenPoint(box->transform()->position());
    EXPECT_TRUE(SameColor(RenderTests::At(frame, p), Color::magenta()));
    // The depth in front of the camera is kept in z.
    EXPECT_NEAR(marker->transform()->position().z, p.z, 1e-3f);
}

TEST_F(CanvasDrawing, ClosingTheWindowReleasesTheCanvasRenderer) {
    Widget("Box", Rect(10, 10, 10, 10));
    // The canvas renderer has to exist before its release can be tested, so one frame is drawn
    // first.
    Draw();
    ASSERT_NE(CanvasSystem::Get().renderer(), nullptr);
    // The renderer lets go of the window while it still exists; only then is the window destroyed
    // and the fixture's own pointer to it cleared.
    renderer->DetachWindow();
    view.window.reset();
    window = nullptr;
    EXPECT_EQ(CanvasSystem::Get().renderer(), nullptr);
    // Further frames must run with no window and no canvas renderer.
    Frames(2);
}

}  // namespace
