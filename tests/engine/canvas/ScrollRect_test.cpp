/*
 * Drives a horizontal scroll view through simulated pointers, its own setters and a linked
 * scrollbar, and checks where the content ends up. The fixture builds the same view for each test
 * with vertical scrolling and inertia off, so a test switches on just what it studies. Drags run
 * one frame per move, while release is left to the test. Content x runs from 0 at the start down
 * to -400 at the end, the 600 wide strip less the 200 wide view.
 */
#include "engine/canvas/ScrollRect.h"

#include <gtest/gtest.h>

#include "engine/canvas/RectMask2D.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;

namespace {

// A 200 x 200 view at canvas x 200..400, y 200..400, over a 600 x 200 strip of content (the armory row).
class Scrolling : public CanvasTest {
protected:
    // The base set-up comes first because the scene is built on it. Anchor and pivot of the
    // content are both the top-left corner, so an anchored x of 0 lines up the left edges and
    // scrolling on makes x negative.
    void SetUp() override {
        CanvasTest::SetUp();
        canvas = MakeCanvas();
        Image* frame = ImageAt("Scroll", canvas, {300, 300}, {200, 200});
        scroll = frame->gameObject()->AddComponent<ScrollRect>();
        GameObject* viewport = Stretch("Viewport", frame->gameObject());
        viewport->AddComponent<RectMask2D>();
        content =
            Node("Content", viewport, {0, 1}, {0, 0}, {600, 200}, {0, 1})->GetComponent<RectTransform>();
        scroll->viewport.Reset(viewport->GetComponent<RectTransform>());
        scroll->content.Reset(content);
        scroll->vertical = false;
        scroll->inertia = false;
    }
    float contentX() { return content->anchoredPosition().x; }
    // Presses at the first x, then moves through the others with a frame after each. The list must
    // not be empty, as its first value is read unconditionally. The pointer stays down, so a test
    // can look at the state in mid-drag.
    void Drag(std::initializer_list<float> xs) {
        auto it = xs.begin();
        CanvasInput::PointerDown(0, {*it, 300});
        for (++it; it != xs.end(); ++it) {
            CanvasInput::PointerMove(0, {*it, 300});
            Frames(1);
        }
    }
    GameObject* canvas = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(Scrolling, NormalisedPositionMapsToTheHiddenLength) {
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
    scroll->SetHorizontalNormalizedPosition(1.0f);
    EXPECT_FLOAT_EQ(contentX(), -400.0f);
    // Half of the hidden 400 units is -200.
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(contentX(), -200.0f);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);
    // Vertical scrolling is off and the content is no taller than the view.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0.0f);
}

TEST_F(Scrolling, DraggingMovesTheContentFromWhereTheDragBegan) {
    std::vector<Vector2> changes;
    scroll->onValueChanged.Connect([&](Vector2 p) { changes.push_back(p); });
    Drag({300, 290, 250, 190});
    // The drag began 10 px in, at 290; from there the content followed the finger.
    EXPECT_FLOAT_EQ(contentX(), -100.0f);
    EXPECT_TRUE(scroll->isDragging());
    CanvasInput::PointerUp(0, {190, 300});
    EXPECT_FALSE(scroll->isDragging());
    ASSERT_FALSE(changes.empty());
    // 100 of the 400 hidden units is a quarter. The check for an empty list must stop the test
    // first, since back() needs an element.
    EXPECT_FLOAT_EQ(changes.back().x, 0.25f);
}

TEST_F(Scrolling, ClampedStopsAtTheEdges) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // The pull goes past the start, so nothing moves. The second drag asks for 790 units to the
    // left and is held at the far edge, -400.
    Drag({300, 310, 400});
    EXPECT_FLOAT_EQ(contentX(), 0.0f);
    CanvasInput::PointerUp(0, {400, 300});
    Drag({300, 290, 100, -500});
    EXPECT_FLOAT_EQ(contentX(), -400.0f);
}

TEST_F(Scrolling, ElasticStretchesAgainstResistanceAndSpringsBack) {
    // The movement type is left at its default here. The drag begins at 310, so free movement
    // would give 100; the bounds below show that some of it was held back.
    Drag({300, 310, 410});
    const float pulled = contentX();
    EXPECT_GT(pulled, 0.0f);
    EXPECT_LT(pulled, 100.0f);
    CanvasInput::PointerUp(0, {410, 300});
    RunSeconds(1.0);
    EXPECT_NEAR(contentX(), 0.0f, 0.5f);
    // An exact zero means the spring has come to rest, not just slowed down.
    EXPECT_EQ(scroll->velocity(), Vector2::zero());
}

TEST_F(Scrolling, InertiaKeepsItGlidingAndThenItStops) {
    scroll->inertia = true;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Drag({300, 290, 280, 270, 260, 250});
    CanvasInput::PointerUp(0, {250, 300});
    const float released = contentX();
    // The content was moving left, so its speed is negative. The frames after release must carry
    // it further without any pointer input.
    EXPECT_LT(scroll->velocity().x, 0.0f);
    Frames(10);
    EXPECT_LT(contentX(), released);
    RunSeconds(10.0);
    EXPECT_EQ(scroll->velocity(), Vector2::zero());
    const float rest = contentX();
    Frames(5);
    EXPECT_FLOAT_EQ(contentX(), rest);
    EXPECT_GE(rest, -400.0f);
}

TEST_F(Scrolling, ScrollbarFollowsAndDrivesAndHidesWhenNotNeeded) {
    Image* track = ImageAt("Bar", canvas, {300, 180}, {200, 20});
    auto* bar = track->gameObject()->AddComponent<Scrollbar>();
    GameObject* area = Stretch("Sliding", track->gameObject());
    GameObject* handle = Stretch("Handle", area);
    handle->AddComponent<Image>();
    bar->handleRect.Reset(handle->GetComponent<RectTransform>());
    scroll->horizontalScrollbar.Reset(bar);
    scroll->horizontalScrollbarVisibility = ScrollRect::ScrollbarVisibility::AutoHide;
    // Connections are made when the scroll view is enabled.
    scroll->SetEnabled(false);
    scroll->SetEnabled(true);
    scroll->SetHorizontalNormalizedPosition(0.5f);
    Frames(1);
    // The handle's share is view over content, 200 / 600.
    EXPECT_NEAR(bar->size(), 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);
    EXPECT_TRUE(track->gameObject()->activeSelf());
    bar->SetValue(1.0f);
    EXPECT_FLOAT_EQ(contentX(), -400.0f);
    // Dragging the handle by a third of the free track moves it by a third.
    bar->SetValue(0.0f);
    Frames(1);
    const float handleCenter = WorldRect(handle).center().x;
    CanvasInput::PointerDown(1, {handleCenter, 180});
    // The handle takes a third of the 200 long track, leaving 133.3 free; a third of that is 44.4.
    // The value must follow the move at once, without a frame.
    CanvasInput::PointerMove(1, {handleCenter + 200.0f * (2.0f / 3.0f) / 3.0f, 180});
    EXPECT_NEAR(bar->value(), 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f / 3.0f, 1e-4f);
    CanvasInput::PointerUp(1, {handleCenter, 180});

    // At 150 wide the content fits the 200 wide view, so there is nothing to scroll and the bar
    // hides.
    content->SetSizeDelta({150, 200});
    Frames(1);
    EXPECT_FALSE(track->gameObject()->activeSelf());
}

TEST_F(Scrolling, AnotherComponentCanPassDragsOn) {
    PointerEventData e;
    e.position = {300, 300};
    // Calling the handlers directly skips the pointer input and its 10 px start distance, so the
    // full 300 - 220 = 80 units count.
    scroll->OnBeginDrag(e);
    e.position = {220, 300};
    scroll->OnDrag(e);
    scroll->OnEndDrag(e);
    EXPECT_FLOAT_EQ(contentX(), -80.0f);
}

}  // namespace
