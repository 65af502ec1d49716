/*
 * Tests buttons, toggles and sliders by sending pointer events and reading the state, colour,
 * sprite or value that results. Pointer events take effect inside the call, so most checks follow
 * without a frame in between. Changes made by writing a field, such as interactable, reach the
 * visuals only in the next UI pass, and those tests run Frames(1) first. SliderControl extends the
 * button fixture with a complete slider and records each value it reports.
 */
#include <gtest/gtest.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Slider.h"
#include "engine/canvas/Toggle.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;

namespace {

class Controls : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        canvas = MakeCanvas();
    }
    // The image is 100 x 50 around the centre, so a button at (100, 100) takes presses from x 50
    // to 150 and y 75 to 125. The image goes on first; the button is expected to adopt it as its
    // target graphic.
    Button* MakeButton(const std::string& name, Vector2 center) {
        Image* img = ImageAt(name, canvas, center, {100, 50});
        return img->gameObject()->AddComponent<Button>();
    }
    // Presses and releases at one point with no frame in between, which counts as a click.
    void Tap(Vector2 p, int finger = 0) {
        CanvasInput::PointerDown(finger, p);
        CanvasInput::PointerUp(finger, p);
    }
    GameObject* canvas = nullptr;
};

TEST_F(Controls, ButtonClicksOnlyWhileInteractable) {
    Button* b = MakeButton("Pause", {100, 100});
    int clicks = 0;
    b->onClick.Connect([&] { ++clicks; });
    Tap({100, 100});
    EXPECT_EQ(clicks, 1);
    b->interactable = false;
    Tap({100, 100});
    EXPECT_EQ(clicks, 1);
    b->interactable = true;
    // The group sits on the canvas, above the button, so it disables the button while the button's
    // own flag stays true.
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap({100, 100});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Disabled);
    group->interactable = true;
    Tap({100, 100});
    EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, ColourTintFollowsTheState) {
    Button* b = MakeButton("Buy", {100, 100});
    Graphic* g = b->targetGraphic.Get();
    ASSERT_EQ(g, b->GetComponent<Image>());
    Frames(1);
    EXPECT_EQ(g->tintColor(), b->colors.normalColor);
    // Pointer -1 only moves here and never presses, which is enough to highlight the button.
    CanvasInput::PointerMove(-1, {100, 100});
    EXPECT_EQ(g->tintColor(), b->colors.highlightedColor);
    CanvasInput::PointerDown(0, {100, 100});
    // Exact equality with no frame run means the tint must switch at once instead of fading over
    // time.
    EXPECT_EQ(g->tintColor(), b->colors.pressedColor);
    CanvasInput::PointerUp(0, {100, 100});
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Selected);
    b->interactable = false;
    Frames(1);  // the UI pass shows state changes made from code
    EXPECT_EQ(g->tintColor(), b->colors.disabledColor);
}

TEST_F(Controls, SpriteSwapShowsTheStateSprites) {
    Button* b = MakeButton("Fire", {100, 100});
    auto* image = b->GetComponent<Image>();
    // The sprites need no texture, since only their identity is compared.
    SpritePtr normal = Sprite::Create("fire", nullptr, Rect(0, 0, 8, 8));
    SpritePtr pressed = Sprite::Create("fire_pressed", nullptr, Rect(0, 0, 8, 8));
    SpritePtr disabled = Sprite::Create("fire_off", nullptr, Rect(0, 0, 8, 8));
    image->SetSprite(normal);
    b->transition = Selectable::Transition::SpriteSwap;
    b->spriteState.pressedSprite = pressed;
    b->spriteState.disabledSprite = disabled;
    Frames(1);
    EXPECT_EQ(image->activeSprite(), normal);
    CanvasInput::PointerDown(3, {100, 100});
    EXPECT_EQ(image->activeSprite(), pressed);
    CanvasInput::PointerUp(3, {100, 100});
    // Selected has no sprite of its own: the normal one shows.
    EXPECT_EQ(image->activeSprite(), normal);
    b->interactable = false;
    Frames(1);
    EXPECT_EQ(image->activeSprite(), disabled);
}

TEST_F(Controls, TwoFingersOnOneButtonKeepItPressedUntilBothLift) {
    Button* b = MakeButton("Gas", {100, 100});
    CanvasInput::PointerDown(0, {90, 100});
    // Both points lie on the same button, so lifting the first finger leaves one press still held.
    CanvasInput::PointerDown(1, {110, 100});
    CanvasInput::PointerUp(0, {90, 100});
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Pressed);
    CanvasInput::PointerUp(1, {110, 100});
    EXPECT_NE(b->currentSelectionState(), Selectable::SelectionState::Pressed);
}

TEST_F(Controls, DisablingAPressedButtonForgetsThePress) {
    Button* b = MakeButton("Jump", {100, 100});
    CanvasInput::PointerDown(0, {100, 100});
    b->gameObject()->SetActive(false);
    // The release arrives while the button is inactive and can't reach it, so the press must
    // already have been dropped on deactivation. Otherwise the button would come back looking
    // pressed.
    CanvasInput::PointerUp(0, {100, 100});
    b->gameObject()->SetActive(true);
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Normal);
    EXPECT_EQ(b->GetComponent<Image>()->tintColor(), b->colors.normalColor);
}

TEST_F(Controls, PressingElsewhereDropsTheSelection) {
    Button* a = MakeButton("A", {100, 100});
    MakeButton("B", {300, 100});
    Tap({100, 100});
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), a->gameObject());
    Tap({300, 100});
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject()->name, "B");
    // No widget covers this point, so the press clears the selection instead of moving it.
    Tap({900, 600});
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);
}

TEST_F(Controls, ToggleFlipsAndShowsItsCheckMark) {
    Image* box = ImageAt("Sound", canvas, {100, 100}, {40, 40});
    auto* toggle = box->gameObject()->AddComponent<Toggle>();
    Image* check = ImageAt("Check", box->gameObject(), {20, 20}, {30, 30});
    // The check mark covers the tap point, so it is taken out of hit testing and the box receives
    // the press.
    check->raycastTarget = false;
    toggle->graphic.Reset(check);
    std::vector<bool> changes;
    toggle->onValueChanged.Connect([&](bool on) { changes.push_back(on); });
    Frames(1);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(check->tintColor().a, 1.0f);
    Tap({100, 100});
    EXPECT_FALSE(toggle->isOn());
    // The mark is hidden through its tint alpha; its object stays active.
    EXPECT_FLOAT_EQ(check->tintColor().a, 0.0f);
    toggle->SetIsOnWithoutNotify(true);
    // Only the tap was reported; the silent change back to true adds no second entry.
    EXPECT_EQ(changes, std::vector<bool>{false});
}

class SliderControl : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        // A 200-wide track at x 100..300 with a fill area and a handle area spanning it.
        Image* background = ImageAt("Volume", canvas, {200, 100}, {200, 20});
        slider = background->gameObject()->AddComponent<Slider>();
        GameObject* fillArea = Stretch("FillArea", background->gameObject());
        GameObject* fill = Stretch("Fill", fillArea);
        fillImage = fill->AddComponent<Image>();
        // The fill lies over the track and would otherwise be hit in its place.
        fillImage->raycastTarget = false;
        GameObject* handleArea = Stretch("HandleArea", background->gameObject());
        GameObject* handle = Node("Handle", handleArea, {0, 0}, {0, 0}, {20, 20});
        handle->AddComponent<Image>();
        slider->fillRect.Reset(fill->GetComponent<RectTransform>());
        slider->handleRect.Reset(handle->GetComponent<RectTransform>());
        // With values 0 to 10 on a 200-pixel track, one unit is 20 pixels and the value at x is (x
        // - 100) / 20.
        slider->SetMaxValue(10);
        // Connected last, so nothing done during set-up can end up in values.
        slider->onValueChanged.Connect([this](float v) { values.push_back(v); });
    }
    Slider* slider = nullptr;
    Image* fillImage = nullptr;
    std::vector<float> values;
};

TEST_F(SliderControl, PressingTheTrackJumpsAndDraggingFollows) {
    CanvasInput::PointerDown(0, {150, 100});
    // The press is outside the handle, which spans x 90 to 110 at value 0, so the value jumps to
    // (150 - 100) / 20 = 2.5.
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    // Sliders drag from the first pixel.
    CanvasInput::PointerMove(0, {152, 100});
    EXPECT_FLOAT_EQ(slider->value(), 2.6f);
    // Beyond the right end of the track, so the value stops at the maximum.
    CanvasInput::PointerMove(0, {400, 100});
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    CanvasInput::PointerUp(0, {400, 100});
    EXPECT_EQ(values, (std::vector<float>{2.5f, 2.6f, 10.0f}));
    EXPECT_EQ(slider->fillRect->anchorMax(), Vector2(1, 1));
    EXPECT_EQ(WorldRect(GameObject::Find("Handle")).center(), Vector2(300, 100));
}

TEST_F(SliderControl, GrabbingTheHandleDoesNotJumpIt) {
    slider->SetValue(5);
    ASSERT_EQ(WorldRect(GameObject::Find("Handle")).center(), Vector2(200, 100));
    // The handle covers x 190 to 210, and this press grabs it 6 pixels right of its centre. The
    // offset is kept while dragging: 226 - 6 = 220 gives 6.0, where the bare pointer position
    // would give 6.3.
    CanvasInput::PointerDown(0, {206, 100});
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);
    CanvasInput::PointerMove(0, {226, 100});
    EXPECT_FLOAT_EQ(slider->value(), 6.0f);
}

TEST_F(SliderControl, ValuesAreClampedRoundedAndShownByAFilledImage) {
    slider->SetWholeNumbers(true);
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->value(), 4.0f);
    slider->SetValue(-5);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    fillImage->SetType(Image::Type::Filled);
    fillImage->SetFillMethod(Image::FillMethod::Horizontal);
    slider->SetValue(7);
    // A filled image shows the value through its fill amount, here 7 / 10.
    EXPECT_FLOAT_EQ(fillImage->fillAmount(), 0.7f);
    slider->SetDirection(Slider::Direction::RightToLeft);
    CanvasInput::PointerDown(0, {150, 100});
    EXPECT_FLOAT_EQ(slider->value(), 8.0f);  // 75% from the right, rounded
    slider->SetMinValue(5);
    slider->SetMaxValue(5);
    // An empty range would mean dividing by zero, so the normalized value is defined as 0.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.0f);
}

TEST_F(SliderControl, NotInteractableIgnoresThePointer) {
    slider->interactable = false;
    CanvasInput::PointerDown(0, {150, 100});
    CanvasInput::PointerMove(0, {250, 100});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    // Neither the press nor the drag may report a value.
    EXPECT_TRUE(values.empty());
}

}  // namespace
