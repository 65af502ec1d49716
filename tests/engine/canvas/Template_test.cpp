/*
 * Builds UI from JSON templates and checks that the described values reach the live components.
 * One test takes a whole screen from text through layout to a tap on its button, another clones
 * part of it and writes the copy back to JSON, and the last feeds in unknown names. Sprites are
 * given by name, so the fixture registers them before a template is instantiated and removes them
 * afterwards.
 */
#include "engine/data/Template.h"

#include <gtest/gtest.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/HorizontalLayoutGroup.h"
#include "engine/canvas/Text.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;

namespace {

// Enums, sprites, materials and fonts are written as names, and targetGraphic as a path from the
// root object. The Image in HealthBar is its second component, which the cloning test relies on
// when it reads index 1.
const char* kHud = R"({
  "name": "GameUI",
  "components": [
    {"type": "RectTransform"},
    {"type": "Canvas", "sortingOrder": 3},
    {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
     "matchWidthOrHeight": 0.5},
    {"type": "GraphicRaycaster"}
  ],
  "children": [
    {"name": "HealthBar", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
       "anchoredPosition": [20, -20], "sizeDelta": [200, 24]},
      {"type": "Image", "sprite": "test/bar", "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.5,
       "color": [1, 0, 0, 1], "raycastTarget": false}
    ]},
    {"name": "Row", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
       "anchoredPosition": [0, 10], "sizeDelta": [300, 60]},
      {"type": "HorizontalLayoutGroup", "spacing": 10, "padding": {"left": 5, "right": 5},
       "childAlignment": "MiddleCenter"}
    ], "children": [
      {"name": "Pause", "components": [
        {"type": "RectTransform", "sizeDelta": [60, 60]},
        {"type": "Image", "sprite": "test/button", "material": "UI/Greyscale"},
        {"type": "Button", "transition": "SpriteSwap", "targetGraphic": "GameUI/Row/Pause",
         "spriteState": {"pressedSprite": "test/button_pressed"}}
      ]},
      {"name": "Label", "components": [
        {"type": "RectTransform"},
        {"type": "Text", "text": "PAUSED", "fontSize": 18, "alignment": "MiddleCenter", "font": "DejaVuSans-Bold",
         "horizontalOverflow": "Overflow"}
      ]}
    ]}
  ]})";

class UiTemplates : public CanvasTest {
protected:
    // The three sprites share one texture and the same rectangle, so only their names and identity
    // tell them apart; the tests compare pointers for that reason.
    void SetUp() override {
        CanvasTest::SetUp();
        auto tex = std::make_shared<CanvasTexture>(32, 32);
        for (const char* name : {"test/bar", "test/button", "test/button_pressed"})
            Sprite::Register(Sprite::Create(name, tex, Rect(0, 0, 16, 16)));
    }
    // Undone in reverse order: the sprites go first, then the base fixture. Left registered, they
    // would still be found by tests that run later.
    void TearDown() override {
        for (const char* name : {"test/bar", "test/button", "test/button_pressed"}) Sprite::Unregister(name);
        CanvasTest::TearDown();
    }
};

TEST_F(UiTemplates, AScreenLoadsLaysOutAndTakesTaps) {
    GameObject* ui = Instantiate(*Template::FromJson(Json::parse(kHud)));
    ASSERT_NE(ui, nullptr);
    // The size changes after the screen was built, so the frame that follows has to bring both
    // scale and layout up to date.
    Screen::SetResolution(1920, 1080);
    Frames(1);
    ASSERT_NE(ui->GetComponent<Canvas>(), nullptr);
    EXPECT_EQ(ui->GetComponent<Canvas>()->sortingOrder, 3);
    EXPECT_FLOAT_EQ(ui->GetComponent<Canvas>()->scaleFactor(), 1.5f);

    auto* bar = GameObject::Find("HealthBar")->GetComponent<Image>();
    EXPECT_EQ(bar->type(), Image::Type::Filled);
    EXPECT_EQ(bar->fillMethod(), Image::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
    EXPECT_EQ(bar->sprite(), Sprite::Find("test/bar"));
    EXPECT_FALSE(bar->raycastTarget);
    // At scale 1.5 the offset 20,-20 becomes 30,-30 from the top-left corner at 0,1080, and the
    // size 200 x 24 becomes 300 x 36. That gives x 30 to 330 and y 1014 to 1050.
    EXPECT_EQ(WorldRect(bar->gameObject()), Rect::MinMaxRect(30, 1014, 330, 1050));

    auto* button = GameObject::Find("Pause")->GetComponent<Button>();
    EXPECT_EQ(button->transition, Selectable::Transition::SpriteSwap);
    // The path in the data names the button's own object, and it must resolve to the Image there.
    EXPECT_EQ(button->targetGraphic.Get(), button->GetComponent<Image>());
    EXPECT_EQ(button->spriteState.pressedSprite, Sprite::Find("test/button_pressed"));
    EXPECT_EQ(button->GetComponent<Image>()->material(), UIMaterial::Greyscale());
    auto* label = GameObject::Find("Label")->GetComponent<Text>();
    EXPECT_EQ(label->font()->name(), "DejaVuSans-Bold");
    EXPECT_EQ(label->alignment(), TextAnchor::MiddleCenter);

    // The row lays its two children out side by side, centred.
    const Rect pause = WorldRect(button->gameObject());
    // The authored height of 60 times the scale of 1.5; the layout group leaves it as it is.
    EXPECT_FLOAT_EQ(pause.height, 90.0f);
    int clicks = 0;
    button->onClick.Connect([&] { ++clicks; });
    CanvasInput::PointerDown(0, pause.center());
    // The swap shows up as soon as the pointer goes down, with no frame in between. activeSprite
    // is what the image shows at the moment.
    EXPECT_EQ(button->GetComponent<Image>()->activeSprite(), Sprite::Find("test/button_pressed"));
    CanvasInput::PointerUp(0, pause.center());
    // The click is counted after the release over the same point as the press.
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTemplates, CloningKeepsTheUiDescription) {
    GameObject* ui = Instantiate(*Template::FromJson(Json::parse(kHud)));
    GameObject* bar = ui->transform()->Find("HealthBar")->gameObject();
    // Both values are changed after loading, so a copy made from the template's data would show
    // 0.5 and 20,-20 instead. The pivot is left alone and must come through as authored.
    bar->GetComponent<Image>()->SetFillAmount(0.25f);
    bar->GetComponent<RectTransform>()->SetAnchoredPosition({40, -40});
    GameObject* copy = Instantiate(bar, ui->transform());
    EXPECT_FLOAT_EQ(copy->GetComponent<Image>()->fillAmount(), 0.25f);
    EXPECT_EQ(copy->GetComponent<RectTransform>()->anchoredPosition(), Vector2(40, -40));
    EXPECT_EQ(copy->GetComponent<RectTransform>()->pivot(), Vector2(0, 1));
    // Writing back uses the same names as the input, so an enum comes out as text and a sprite as
    // its registered name.
    const Json j = Serialize(copy);
    EXPECT_EQ(j["components"][1]["type"], "Image");
    EXPECT_EQ(j["components"][1]["fillMethod"], "Horizontal");
    EXPECT_EQ(j["components"][1]["sprite"], "test/bar");
}

TEST_F(UiTemplates, UnknownNamesAreReportedNotFatal) {
    // Capturing starts before the object is built, because that is when the names are looked up.
    ScopedLogCapture log;
    GameObject* go = Instantiate(*Template::FromJson(Json::parse(R"({"name": "X", "components": [
        {"type": "RectTransform"},
        {"type": "Image", "sprite": "missing/sprite", "imageType": "Wavy", "material": "UI/Shiny"}]})")));
    ASSERT_NE(go, nullptr);
    auto* img = go->GetComponent<Image>();
    // Each unknown name falls back on its own: no sprite, the Simple type and the default
    // material. The object is still created, and the log has to contain each bad name so that its
    // source can be found.
    EXPECT_EQ(img->sprite(), nullptr);
    EXPECT_EQ(img->type(), Image::Type::Simple);
    EXPECT_EQ(img->material(), UIMaterial::Default());
    EXPECT_TRUE(log.Contains("missing/sprite"));
    EXPECT_TRUE(log.Contains("Wavy"));
    EXPECT_TRUE(log.Contains("UI/Shiny"));
}

}  // namespace
