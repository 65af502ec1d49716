/*
 * Feeds touches, SDL finger events and mouse events into the input manager and checks the fingers,
 * pointer events and actions that result. Injected input is queued and takes effect when a frame
 * runs, so the tests inject, advance frames and then read state. Positions have their origin at
 * the bottom left, which means SDL's top-down y is flipped on the way in. The closing tests cover
 * the gyroscope, whose attitude can be set directly or turned by a rotation rate over time.
 */
#include <gmock/gmock.h>

#include "tests/engine/input/InputTestSupport.h"

using namespace Engine;
using ::testing::ElementsAre;

namespace {

class TouchTest : public InputTest::Fixture {};

TEST_F(TouchTest, FingerSlotsStayIndependent) {
    input->TouchDown(0, {100, 100});
    input->TouchDown(1, {500, 300});
    Frames(1);
    EXPECT_EQ(input->ActiveFingers().size(), 2u);

    input->TouchMove(1, {520, 290});
    Frames(1);
    Finger f0 = input->GetFinger(0);
    Finger f1 = input->GetFinger(1);
    EXPECT_EQ(f0.index, 0);
    EXPECT_EQ(f1.index, 1);
    EXPECT_EQ(f0.screenPosition, Vector2(100, 100));
    EXPECT_EQ(f0.delta, Vector2(0, 0));
    EXPECT_EQ(f1.screenPosition, Vector2(520, 290));
    EXPECT_EQ(f1.delta, Vector2(20, -10));

    // Lifting the first leaves the second where it is, still moving on its own.
    input->TouchUp(0, {100, 100});
    input->TouchMove(1, {530, 290});
    input->TouchMove(1, {535, 295});
    Frames(1);
    EXPECT_FALSE(input->GetFinger(0).isActive);
    EXPECT_TRUE(input->GetFinger(1).isActive);
    // Two moves in one frame add up: from (520, 290) through (530, 290) to (535, 295) gives (15,
    // 5), not just the last step.
    EXPECT_EQ(input->GetFinger(1).delta, Vector2(15, 5));

    // The delta is this frame's movement only.
    Frames(1);
    EXPECT_EQ(input->GetFinger(1).delta, Vector2(0, 0));
    EXPECT_EQ(input->GetFinger(1).screenPosition, Vector2(535, 295));
}

TEST_F(TouchTest, FingerDownReachesListenersBeforeTheUiPointerDownOfTheSameTouch) {
    // A touch area remembers the last finger down and follows it from its pointer-down handler.
    int lastFingerDown = -1;
    std::vector<std::pair<int, int>> followed;  // (pointer id of the UI event, finger the area follows)
    std::vector<std::string> order;
    input->fingerDown.Connect([&](const Finger& f) {
        lastFingerDown = f.index;
        order.push_back("finger " + std::to_string(f.index));
    });
    input->pointerEvent.Connect([&](const PointerEvent& e) {
        if (e.type != PointerEvent::Type::Down) return;
        order.push_back("pointer " + std::to_string(e.pointerId));
        // Recording the remembered finger at this moment exposes the order of signals. If all
        // finger signals came before all pointer events, pointer 2 would be paired with finger 5.
        followed.push_back({e.pointerId, lastFingerDown});
    });
    // Two fingers in one frame: each pointer-down must still name its own finger.
    input->TouchDown(2, {10, 10});
    input->TouchDown(5, {700, 10});
    Frames(1);
    EXPECT_THAT(order, ElementsAre("finger 2", "pointer 2", "finger 5", "pointer 5"));
    EXPECT_THAT(followed, ElementsAre(std::make_pair(2, 2), std::make_pair(5, 5)));
}

TEST_F(TouchTest, PointerEventsCarryMovesAndUps) {
    std::vector<PointerEvent> events;
    input->pointerEvent.Connect([&](const PointerEvent& e) { events.push_back(e); });
    input->TouchDown(0, {50, 60});
    input->TouchMove(0, {55, 70});
    input->TouchUp(0, {56, 71});
    Frames(1);
    // Down, move and up queued in one frame stay three separate events, so a quick tap is not lost
    // between frames.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, PointerEvent::Type::Down);
    EXPECT_EQ(events[1].type, PointerEvent::Type::Move);
    EXPECT_EQ(events[1].delta, Vector2(5, 10));
    EXPECT_EQ(events[2].type, PointerEvent::Type::Up);
    EXPECT_EQ(events[2].position, Vector2(56, 71));
    for (const PointerEvent& e : events) EXPECT_TRUE(e.isTouch);
}

TEST_F(TouchTest, BadTouchInjectionIsRefusedOrIgnored) {
    ScopedLogCapture log;
    EXPECT_FALSE(input->TouchDown(-1, {0, 0}));
    // Slots run from 0 to kMaxFingers - 1, so the constant itself is the first index refused.
    EXPECT_FALSE(input->TouchDown(InputManager::kMaxFingers, {0, 0}));
    int downs = 0;
    input->fingerDown.Connect([&](const Finger&) { ++downs; });
    EXPECT_TRUE(input->TouchMove(3, {1, 1}));  // not down: reported when applied
    input->TouchDown(3, {5, 5});
    input->TouchDown(3, {9, 9});  // already down
    Frames(1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(input->GetFinger(3).screenPosition, Vector2(5, 5));
    // The two reports are the move on a slot that was not down and the second down on one that
    // was. Neither changes the finger, which stays at (5, 5).
    EXPECT_EQ(log.sink().Count("touch slot 3"), 2);
    // Reading a slot out of range is allowed and returns a finger whose index is -1.
    EXPECT_EQ(input->GetFinger(99).index, -1);
}

TEST_F(TouchTest, SdlTouchesTakeFreeSlotsWithTheOriginAtTheBottomLeft) {
    input->TouchDown(0, {1, 1});  // a script holds slot 0
    FingerEvent(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
    FingerEvent(SDL_FINGERDOWN, 12, 0.5f, 1.0f);
    Frames(1);
    // SDL finger coordinates are fractions of the window, here 800 by 600: x = 0.25 * 800 = 200
    // and y = (1 - 0.25) * 600 = 450. SDL's id 77 lands in slot 1 because slot 0 is taken.
    EXPECT_EQ(input->GetFinger(1).screenPosition, Vector2(200, 450));
    EXPECT_EQ(input->GetFinger(2).screenPosition, Vector2(400, 0));

    FingerEvent(SDL_FINGERMOTION, 77, 0.5f, 0.5f);
    FingerEvent(SDL_FINGERUP, 12, 0.5f, 1.0f);
    Frames(1);
    // The finger goes from (200, 450) to (400, 300). Moving down the screen raises SDL's y but
    // lowers ours, hence -150.
    EXPECT_EQ(input->GetFinger(1).delta, Vector2(200, -150));
    EXPECT_FALSE(input->GetFinger(2).isActive);
    // The freed slot goes to the next new finger.
    FingerEvent(SDL_FINGERDOWN, 13, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(input->GetFinger(2).screenPosition, Vector2(0, 600));
}

TEST_F(TouchTest, TouchscreenDeltaOfThePrimaryFingerLooks) {
    InputTest::Recorder look(input->FindAction("look"));
    input->TouchDown(0, {100, 100});
    input->TouchDown(1, {400, 100});
    Frames(1);
    input->TouchMove(1, {450, 100});  // not the primary finger
    Frames(1);
    // Neither landing nor the second finger's movement may reach the look action.
    EXPECT_TRUE(look.calls.empty());
    input->TouchMove(0, {110, 95});
    Frames(1);
    // The movement gives two calls, and the second carries the delta (110 - 100, 95 - 100).
    ASSERT_EQ(look.calls.size(), 2u);
    EXPECT_EQ(look.calls[1].value, Vector2(10, -5));
}

TEST_F(TouchTest, SimulatedTouchTurnsTheMouseButtonIntoAFinger) {
    std::vector<PointerEvent> events;
    std::vector<int> downs;
    input->pointerEvent.Connect([&](const PointerEvent& e) { events.push_back(e); });
    input->fingerDown.Connect([&](const Finger& f) { downs.push_back(f.index); });

    // Without simulation the mouse is a mouse pointer.
    MouseButton(10, 590, true);
    MouseButton(10, 590, false);
    Frames(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].pointerId, PointerEvent::kMousePointerId);
    EXPECT_FALSE(events[0].isTouch);
    // The window is 600 high, so SDL's y of 590 becomes 600 - 590 = 10.
    EXPECT_EQ(events[0].position, Vector2(10, 10));
    EXPECT_TRUE(downs.empty());

    events.clear();
    input->SetTouchSimulation(true);
    MouseButton(100, 500, true);
    MouseMotion(120, 480, 20, -20);
    Frames(1);
    ASSERT_THAT(downs, ElementsAre(0));
    EXPECT_TRUE(input->GetFinger(0).isActive);
    // The button goes down at (100, 500), which is (100, 100) here, and the motion ends at (120,
    // 120). SDL's relative y of -20 turns into +20 for the same reason.
    EXPECT_EQ(input->GetFinger(0).screenPosition, Vector2(120, 120));
    EXPECT_EQ(input->GetFinger(0).delta, Vector2(20, 20));
    MouseButton(120, 480, false);
    Frames(1);
    EXPECT_FALSE(input->GetFinger(0).isActive);
    ASSERT_EQ(events.size(), 3u);
    for (const PointerEvent& e : events) {
        EXPECT_TRUE(e.isTouch);
        EXPECT_EQ(e.pointerId, 0);
    }
}

TEST_F(TouchTest, MouseEventsSdlMakesFromTouchesAreNotCountedTwice) {
    std::vector<PointerEvent> events;
    input->pointerEvent.Connect([&](const PointerEvent& e) { events.push_back(e); });
    input->SetTouchSimulation(true);
    FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    // The final argument marks the mouse event as one SDL derived from a touch. Without that
    // distinction, simulation would turn it into a second finger beside the real one.
    MouseButton(400, 300, true, true);
    MouseMotion(410, 300, 10, 0, true);
    Frames(1);
    // The single event is the real finger's down. The derived press and motion add no pointer
    // event, and they leave the mouse delta at zero as well.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(input->ActiveFingers().size(), 1u);
    EXPECT_EQ(input->devices().mouseDelta(), Vector2(0, 0));
}

TEST_F(TouchTest, TurningSimulationOffLiftsTheSimulatedFinger) {
    input->SetTouchSimulation(true);
    MouseButton(100, 100, true);
    Frames(1);
    ASSERT_TRUE(input->GetFinger(0).isActive);
    // No button release is sent here, so switching simulation off must itself end the touch, or
    // the finger would stay down.
    input->SetTouchSimulation(false);
    Frames(1);
    EXPECT_FALSE(input->GetFinger(0).isActive);
}

TEST_F(TouchTest, GyroscopeIsSimulatedAndSettableWithoutASensor) {
    Gyroscope& gyro = input->gyroscope();
    EXPECT_FALSE(gyro.hasSensor());
    EXPECT_FALSE(gyro.enabled());
    gyro.SetAttitude(Quaternion::Euler(0, 0, 30));
    EXPECT_NEAR(gyro.attitude().eulerAngles().z, 30.0f, 1e-3f);

    // A rotation rate turns the attitude only while the gyroscope is enabled.
    gyro.SetRotationRate(Gyroscope::FromSdlDeviceRate(0, 0, Mathf::PI / 2));  // counter-clockwise, 90 deg/s
    Frames(60);
    EXPECT_NEAR(gyro.attitude().eulerAngles().z, 30.0f, 1e-3f);
    gyro.SetEnabled(true);
    Frames(60);
    // Sixty frames make up one second, so 90 degrees per second adds 90 to the starting 30. The
    // wider tolerance leaves room for error gathered over sixty small steps.
    EXPECT_NEAR(gyro.attitude().eulerAngles().z, 120.0f, 0.05f);
}

TEST(GyroscopeFrame, CounterClockwiseRollTurnsRightTowardUp) {
    Gyroscope gyro;
    gyro.SetEnabled(true);
    gyro.SetRotationRate(Gyroscope::FromSdlDeviceRate(0, 0, Mathf::PI / 2));
    // Calling Integrate directly takes one step of a full second, a 90 degree turn without any
    // input manager involved.
    gyro.Integrate(1.0f);
    const Vector3 right = gyro.attitude() * Vector3::right();
    EXPECT_NEAR(right.x, 0.0f, 1e-4f);
    EXPECT_NEAR(right.y, 1.0f, 1e-4f);
}

}  // namespace
