/*
 * Runs the touch joystick and the look pad on a real canvas and checks what they write into the
 * InputSystem axes. A touch enters at the InputManager, reaches the canvas directly or over a
 * bridge, and is taken by the area under it, which then follows that one finger. The stick writes
 * the movement axis and moves its ring and knob, while the pad writes the rotation axis that turns
 * the view. Each touch step needs a frame before its effect is checked.
 */
#include <gtest/gtest.h>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasInput.h"
#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputManager.h"
#include "engine/render/Screen.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/input/TouchStickInput.h"
#include "gameflow/input/TouchTrackInput.h"
#include "tests/support/TestRuntime.h"

using Engine::Vector2;
using Engine::Vector3;
using Keltra::Input::InputSystem;
using Keltra::Input::TouchStickInput;
using Keltra::Input::TouchTrackInput;

namespace {

// A 1280 x 720 HUD with the joystick on the left half and the look pad on the right half, fed by injected
// touches through the input layer and into the canvas, as in the game.
class TouchAreaTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Storage::SetPersistentRoot(dir.path());
        Engine::Preferences::UseInMemoryStore();
        // A static flag that a previous test may have left set.
        TouchTrackInput::isTracking = false;
        Engine::GameObject::Create("InputSystem")->AddComponent<InputSystem>();

        Engine::Screen::SetResolution(1280, 720, false);
        canvas = Engine::GameObject::Create("Canvas");
        canvas->AddComponent<Engine::RectTransform>();
        auto* c = canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
        // The resolution is set before this update, as the areas take their size from the canvas.
        Engine::CanvasSystem::Get().UpdateRootCanvas(c);
        // Touches reach the canvas from the input layer; where the canvas does not listen to it by itself,
        // the test carries them over.
        Input().TouchDown(kProbeSlot, {1, 1});
        Frames(1);
        const bool canvasHearsInput = Engine::CanvasSystem::Get().events().GetPointer(kProbeSlot) != nullptr;
        Input().TouchUp(kProbeSlot, {1, 1});
        Frames(1);
        // Connected only when needed, otherwise the canvas would get each touch twice.
        if (!canvasHearsInput)
            bridge = Input().pointerEvent.Connect([](const Engine::PointerEvent& e) {
                if (e.type == Engine::PointerEvent::Type::Down)
                    Engine::CanvasInput::PointerDown(e.pointerId, e.position);
                else if (e.type == Engine::PointerEvent::Type::Move)
                    Engine::CanvasInput::PointerMove(e.pointerId, e.position);
                else
                    Engine::CanvasInput::PointerUp(e.pointerId, e.position);
            });

        Engine::GameObject* stickArea = Area("Stick", {0, 0});
        // The ring is 130 wide, which gives a radius of 65. That is the range of the knob in the
        // deflection cases below.
        ring = Child("Ring", stickArea, {200, 200}, 130);
        knob = Child("Knob", ring, {65, 65}, 60);  // at the ring's centre, and carried along with it
        stick = stickArea->AddComponent<TouchStickInput>();
        stick->clickAreaRectTransform = stickArea->GetComponent<Engine::RectTransform>();
        stick->ring = ring->transform();
        stick->knob = knob->transform();
        stick->widthPrecent = 50;
        stick->heightPrecent = 100;

        Engine::GameObject* padArea = Area("LookPad", {1, 0});
        pad = padArea->AddComponent<TouchTrackInput>();
        pad->clickAreaRectTransform = padArea->GetComponent<Engine::RectTransform>();
        pad->widthPrecent = 50;
        pad->heightPrecent = 100;
        // The areas work out their size when they start, so a frame has to pass before a test
        // touches them.
        Frames(1);
    }
    void TearDown() override {
        // A bridge of 0 means none was connected. This runs while the runtime and its InputManager
        // are still up.
        if (bridge) Input().pointerEvent.Disconnect(bridge);
        RuntimeTest::TearDown();
        // The resolution is global and would otherwise stay at 1280 x 720 for later tests.
        Engine::Screen::SetResolution(Engine::Screen::kDefaultWidth, Engine::Screen::kDefaultHeight, false);
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
    }

    static constexpr int kProbeSlot = 9;
    static Engine::InputManager& Input() { return Engine::InputManager::Current(); }
    float Dt() const { return static_cast<float>(runtime->options().frameDelta); }

    // A sensitive area in a bottom corner; the areas size themselves to a share of the canvas at start.
    Engine::GameObject* Area(const std::string& name, Vector2 corner) {
        Engine::GameObject* go = Engine::GameObject::Create(name, canvas->transform());
        auto* rt = go->AddComponent<Engine::RectTransform>();
        rt->SetAnchors(corner, corner);
        rt->SetPivot(corner);
        rt->SetSizeDelta({10, 10});
        rt->SetAnchoredPosition({0, 0});
        go->AddComponent<Engine::Image>();
        return go;
    }
    // The position is measured from the parent's lower left corner, since both anchors sit there.
    // This is why (65, 65) is the centre of a ring 130 wide.
    Engine::GameObject* Child(const std::string& name, Engine::GameObject* parent, Vector2 at, float size) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<Engine::RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetSizeDelta({size, size});
        rt->SetAnchoredPosition(at);
        go->AddComponent<Engine::Image>();
        return go;
    }
    static Vector2 Flat(Vector3 v) { return {v.x, v.y}; }

    TestSupport::TempDir dir;
    Engine::GameObject* canvas = nullptr;
    Engine::GameObject* ring = nullptr;
    Engine::GameObject* knob = nullptr;
    TouchStickInput* stick = nullptr;
    TouchTrackInput* pad = nullptr;
    int bridge = 0;
};

}  // namespace

TEST_F(TouchAreaTest, AreasSizeThemselvesToTheirShareOfTheCanvas) {
    const Engine::Rect r = stick->clickAreaRectTransform->rect();
    // 50 percent of 1280 is 640, and 100 percent of 720 is 720.
    EXPECT_FLOAT_EQ(r.width, 640);
    EXPECT_FLOAT_EQ(r.height, 720);
}

TEST_F(TouchAreaTest, StickDeflectionIsClampedToTheKnobRange) {
    struct Case {
        Vector2 drag;
        Vector2 axis;
        Vector2 knobOffset;
    };
    // The axis is the drag divided by 65: -32.5 gives -0.5, and 130 gives 2, which is limited to
    // 1. In the last case the knob still follows the finger although the axis stays at 0.
    const Case cases[] = {
        {{130, 0}, {1, 0}, {65, 0}},             // twice the range: full deflection, knob at the rim
        {{0, -32.5f}, {0, -0.5f}, {0, -32.5f}},  // half back
        {{5, 1}, {0, 0}, {5, 1}},                // |x| + |y| below the dead zone: no movement
    };
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y);
        const Vector2 start{300, 300};
        Input().TouchDown(slot, start);
        Frames(1);
        EXPECT_TRUE(stick->IsTouching());
        // The ring jumps to where the finger came down, so the drag is measured from there and not
        // from the ring's resting place.
        EXPECT_NEAR(Vector2::Distance(Flat(ring->transform()->position()), start), 0, 1e-3f);
        Input().TouchMove(slot, start + c.drag);
        Frames(1);
        EXPECT_NEAR(InputSystem::playerInputMovementAxis.x, c.axis.x, 1e-5f);
        EXPECT_NEAR(InputSystem::playerInputMovementAxis.y, c.axis.y, 1e-5f);
        EXPECT_NEAR(Vector2::Distance(Flat(knob->transform()->position()), start + c.knobOffset), 0, 1e-3f);
        Input().TouchUp(slot, start + c.drag);
        // The release has to be handled before the next finger comes down, or the stick would
        // still be following the old one.
        Frames(1);
        ++slot;
    }
}

TEST_F(TouchAreaTest, ReleasingTheStickStopsAtOnceAndTheRingDriftsHome) {
    const Vector2 home = Flat(ring->transform()->position());
    Input().TouchDown(0, {400, 400});
    Frames(1);
    // A drag of 100 upwards is beyond the range of 65, so the axis is at its full 1.
    Input().TouchMove(0, {400, 500});
    Frames(1);
    EXPECT_FLOAT_EQ(InputSystem::playerInputMovementAxis.y, 1);

    Input().TouchUp(0, {400, 500});
    Frames(1);
    EXPECT_FALSE(stick->IsTouching());
    // Movement stops in the frame of the release, while the ring's way back is only for show and
    // takes longer.
    EXPECT_EQ(InputSystem::playerInputMovementAxis, Vector2::zero());
    EXPECT_NEAR(Vector2::Distance(Flat(knob->transform()->position()), Flat(ring->transform()->position())),
                0, 1e-3f);
    const float start = Vector2::Distance(Flat(ring->transform()->position()), home);
    RunSeconds(1);
    const float partWay = Vector2::Distance(Flat(ring->transform()->position()), home);
    EXPECT_LT(partWay, start);
    // The ring moves back gradually: after one second it is nearer but not yet home. The six
    // further seconds are enough to bring it within the tolerance.
    EXPECT_GT(partWay, 0.2f);
    RunSeconds(6);
    EXPECT_LE(Vector2::Distance(Flat(ring->transform()->position()), home), TouchStickInput::kHomeTolerance);
}

TEST_F(TouchAreaTest, EachAreaFollowsOnlyItsOwnFinger) {
    Input().TouchDown(0, {300, 300});   // stick
    Input().TouchDown(1, {1000, 300});  // look pad
    Frames(1);
    // The tracked index is the slot number the touch was injected with.
    EXPECT_EQ(stick->trackedFingerIndex, 0);
    EXPECT_EQ(pad->trackedFingerIndex, 1);
    EXPECT_TRUE(TouchTrackInput::IsTrackingTouch());

    // A second finger on the stick neither takes it over nor ends it when it lifts.
    Input().TouchDown(2, {350, 350});
    Frames(1);
    Input().TouchUp(2, {350, 350});
    Frames(1);
    EXPECT_EQ(stick->trackedFingerIndex, 0);

    Input().TouchUp(0, {300, 300});
    Frames(1);
    EXPECT_FALSE(stick->IsTouching());
    EXPECT_EQ(pad->trackedFingerIndex, 1);
    EXPECT_TRUE(TouchTrackInput::IsTrackingTouch());
}

TEST_F(TouchAreaTest, DraggingOnTheLookPadTurnsTheView) {
    InputSystem::SetControllRotation({0, 0, 0});
    Input().TouchDown(0, {1000, 300});
    Frames(1);
    Input().TouchMove(0, {1012, 306});
    Frames(1);
    // The finger's movement this frame times the frame time, times the pad's sensitivities.
    EXPECT_NEAR(InputSystem::playerInputRotationAxis.x, 12 * Dt() * 6, 1e-4f);
    EXPECT_NEAR(InputSystem::playerInputRotationAxis.y, 6 * Dt() * 8, 1e-4f);
    Frames(1);
    // The input system scales it by the sensitivity in force (5): dragging up looks up, right turns right.
    const Vector3 view = InputSystem::ControllRotation();
    // 1.2 * 5 turns the view by 6 degrees, and 0.8 * 5 tilts it by 4, negative because looking up
    // lowers the pitch. After this second frame the turn must have been applied exactly once.
    EXPECT_NEAR(view.y, 12 * Dt() * 6 * 5, 1e-3f);
    EXPECT_NEAR(view.x, -6 * Dt() * 8 * 5, 1e-3f);
    // A finger held still turns nothing more.
    EXPECT_EQ(InputSystem::playerInputRotationAxis, Vector2::zero());

    Input().TouchUp(0, {1012, 306});
    Frames(1);
    EXPECT_FALSE(TouchTrackInput::IsTrackingTouch());
}

TEST_F(TouchAreaTest, DisablingOrDestroyingAnAreaEndsItsInput) {
    Input().TouchDown(0, {300, 300});
    Input().TouchDown(1, {1000, 300});
    Frames(1);
    Input().TouchMove(0, {300, 400});
    Input().TouchMove(1, {1010, 300});
    Frames(1);
    // Both axes have to be in use first, or finding them at zero afterwards would prove nothing.
    ASSERT_NE(InputSystem::playerInputMovementAxis, Vector2::zero());
    ASSERT_NE(InputSystem::playerInputRotationAxis, Vector2::zero());

    // Disabling ends the touch inside the call, with no frame in between. The pad below is
    // destroyed instead, which needs a frame to take effect.
    stick->SetEnabled(false);
    EXPECT_FALSE(stick->IsTouching());
    EXPECT_EQ(InputSystem::playerInputMovementAxis, Vector2::zero());

    Engine::Object::Destroy(pad->gameObject());
    Frames(1);
    EXPECT_FALSE(TouchTrackInput::IsTrackingTouch());
    EXPECT_EQ(InputSystem::playerInputRotationAxis, Vector2::zero());
}
