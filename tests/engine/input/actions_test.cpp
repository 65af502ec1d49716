/*
 * Checks how device events and scripted values turn into the phases that input actions report. A
 * typical test attaches a Recorder to an action, sends events through the fixture's helpers, steps
 * with Frames and compares the phases and values recorded. The first tests pin down the bindings
 * of the player and ui maps, which the later ones rely on when they choose keys and buttons.
 * Others cover held and repeated input, sticks and mouse, switching maps off, and captured or lost
 * focus. Events collected before a frame are delivered in that frame's input pass, ahead of
 * Update.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputActionAsset.h"
#include "tests/engine/input/InputTestSupport.h"

using namespace Engine;
using InputTest::Recorder;
using P = InputActionPhase;
using ::testing::ElementsAre;

namespace {

class ActionsTest : public InputTest::Fixture {};

::testing::AssertionResult Near(Vector2 actual, Vector2 expected) {
    // The tolerance absorbs rounding from square roots and from the conversion of stick values to
    // whole numbers. It applies to x and y separately.
    if (std::fabs(actual.x - expected.x) < 1e-4f && std::fabs(actual.y - expected.y) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ") != (" << expected.x << ", " << expected.y << ")";
}

TEST_F(ActionsTest, PlayerMapHasElevenActionsWithExactlyTheirBindings) {
    // Capture starts before the manager is asked for its actions, so anything logged by that
    // access is caught.
    ScopedLogCapture log;
    const InputActionMap* map = input->actions().FindMap("player");
    ASSERT_NE(map, nullptr);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.sink().Entries().empty()) << log.sink().Entries().front().line;
    EXPECT_TRUE(map->enabled());

    struct Expected {
        const char* action;
        InputActionType type;
        std::vector<std::string> bindings;
    };
    const std::vector<Expected> table = {
        {"shoot", InputActionType::Button, {"gamepad/rightTrigger", "mouse/leftButton"}},
        {"interact", InputActionType::Button, {"keyboard/f", "gamepad/buttonNorth"}},
        {"move",
         InputActionType::Value,
         {"2DVector(keyboard/w, keyboard/s, keyboard/a, keyboard/d)", "gamepad/leftStick"}},
        {"look", InputActionType::Value, {"gamepad/rightStick", "mouse/delta", "touchscreen/delta"}},
        {"jump", InputActionType::Button, {"keyboard/space"}},
        {"sprint", InputActionType::Button, {"gamepad/buttonSouth", "keyboard/leftShift"}},
        {"grenade", InputActionType::Button, {"keyboard/g", "gamepad/buttonWest"}},
        {"nextWeapon", InputActionType::Button, {"gamepad/rightShoulder", "keyboard/u"}},
        {"prevWeapon", InputActionType::Button, {"gamepad/leftShoulder", "keyboard/y"}},
        {"liftUp", InputActionType::Button, {"keyboard/q"}},
        {"liftDown", InputActionType::Button, {"keyboard/e"}},
    };
    // Together with the lookups below, the equal count rules out extra actions that the table does
    // not mention.
    ASSERT_EQ(map->actions().size(), table.size());
    for (const Expected& e : table) {
        SCOPED_TRACE(e.action);
        const InputAction* a = map->FindAction(e.action);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->type(), e.type);
        std::vector<std::string> bindings;
        for (const InputBinding& b : a->bindings()) bindings.push_back(b.Describe());
        // Comparing whole vectors also fixes the order of the bindings. A composite shows up as
        // one entry with its four keys in the order up, down, left, right.
        EXPECT_EQ(bindings, e.bindings);
    }
}

TEST_F(ActionsTest, UiMapAcceptsWithEnterOnlyWhileSwitchedOn) {
    InputActionMap* map = input->actions().FindMap("ui");
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->enabled());
    Recorder rec(Action("accept"));
    Key(SDL_SCANCODE_RETURN, true);
    Frames(1);
    EXPECT_TRUE(rec.calls.empty());
    // A key still held when a map is enabled counts as pressed, so Enter is let go first to make
    // the next press a new one.
    Key(SDL_SCANCODE_RETURN, false);
    map->Enable();
    Key(SDL_SCANCODE_RETURN, true);
    Frames(1);
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed));
}

TEST_F(ActionsTest, EachKeyDrivesItsButtonWithStartedPerformedThenCanceled) {
    const std::vector<std::pair<SDL_Scancode, const char*>> table = {
        {SDL_SCANCODE_SPACE, "jump"}, {SDL_SCANCODE_LSHIFT, "sprint"}, {SDL_SCANCODE_F, "interact"},
        {SDL_SCANCODE_G, "grenade"},  {SDL_SCANCODE_U, "nextWeapon"},  {SDL_SCANCODE_Y, "prevWeapon"},
        {SDL_SCANCODE_Q, "liftUp"},   {SDL_SCANCODE_E, "liftDown"},
    };
    // Each pass releases its key before the next begins, and a new Recorder starts with an empty
    // list.
    for (const auto& [key, name] : table) {
        SCOPED_TRACE(name);
        Recorder rec(Action(name));
        Key(key, true);
        Frames(1);
        EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed));
        EXPECT_EQ(Action(name)->phase(), P::Performed);
        EXPECT_TRUE(Action(name)->ReadValue<bool>());
        Frames(3);  // holding gives nothing more
        EXPECT_EQ(rec.calls.size(), 2u);
        Key(key, false);
        Frames(1);
        EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
        EXPECT_EQ(Action(name)->phase(), P::Waiting);
        EXPECT_FLOAT_EQ(Action(name)->ReadValue<float>(), 0.0f);
    }
}

TEST_F(ActionsTest, KeysOfOtherActionsDoNotLeakIntoAnAction) {
    Recorder jump(Action("jump"));
    // The first four keys belong to other actions and J is bound to nothing in the player map.
    for (SDL_Scancode k : {SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_W, SDL_SCANCODE_Q, SDL_SCANCODE_J})
        Key(k, true);
    Frames(1);
    EXPECT_TRUE(jump.calls.empty());
}

TEST_F(ActionsTest, PressAndReleaseWithinOneFrameDeliverAllThreePhases) {
    Recorder rec(Action("jump"));
    // By the time the frame runs, the key is up again. Looking only at its final state would miss
    // the tap, so both changes have to be kept and played back in order.
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_SPACE, false);
    Frames(1);
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
}

TEST_F(ActionsTest, KeyRepeatIsNotASecondPress) {
    Recorder rec(Action("jump"));
    Key(SDL_SCANCODE_SPACE, true);
    Frames(1);
    // Built by hand because the Key helper has no way to set the repeat flag, which SDL uses for
    // the key-downs it generates while a key is held.
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.scancode = SDL_SCANCODE_SPACE;
    repeat.key.repeat = 1;
    input->HandleSdlEvent(repeat);
    Frames(1);
    EXPECT_EQ(rec.calls.size(), 2u);
}

TEST_F(ActionsTest, TwoBindingsOfOneButtonHoldItUntilBothAreReleased) {
    Recorder rec(Action("sprint"));
    Key(SDL_SCANCODE_LSHIFT, true);
    PadButton(0, SDL_CONTROLLER_BUTTON_A, true);
    Frames(1);
    Key(SDL_SCANCODE_LSHIFT, false);
    Frames(1);
    // Shift is up but the gamepad button still holds the action, so no Canceled is due yet. Nor
    // did the second press cause another Started.
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed));
    PadButton(0, SDL_CONTROLLER_BUTTON_A, false);
    Frames(1);
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
}

TEST_F(ActionsTest, GamepadButtonsReachTheirActions) {
    const std::vector<std::pair<SDL_GameControllerButton, const char*>> table = {
        {SDL_CONTROLLER_BUTTON_Y, "interact"},
        {SDL_CONTROLLER_BUTTON_A, "sprint"},
        {SDL_CONTROLLER_BUTTON_X, "grenade"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "nextWeapon"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "prevWeapon"},
    };
    for (const auto& [button, name] : table) {
        SCOPED_TRACE(name);
        Recorder rec(Action(name));
        // A pad id other than 0 shows that the bindings are not tied to one particular gamepad.
        PadButton(3, button, true);
        Frames(1);
        PadButton(3, button, false);
        Frames(1);
        EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
    }
}

TEST_F(ActionsTest, RightTriggerShootsPastHalfAndStopsOnlyWellBelowIt) {
    // Pressing and releasing use different thresholds: 0.3 is not enough to start and 0.6 is, but
    // once started 0.45 keeps the action going and only 0.2 ends it. With a single threshold, a
    // trigger resting near it would fire again and again.
    Recorder rec(Action("shoot"));
    PadAxis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f);
    Frames(1);
    EXPECT_TRUE(rec.calls.empty());
    PadAxis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.6f);
    Frames(1);
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed));
    PadAxis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.45f);  // a wobble under the press point keeps firing
    Frames(1);
    EXPECT_EQ(rec.calls.size(), 2u);
    PadAxis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.2f);
    Frames(1);
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
}

TEST_F(ActionsTest, UnpluggingAGamepadReleasesWhatItHeld) {
    Recorder rec(Action("sprint"));
    PadButton(2, SDL_CONTROLLER_BUTTON_A, true);
    Frames(1);
    // No button-up is sent, so the release has to come from the removal itself; otherwise sprint
    // would stay held for good.
    PadRemoved(2);
    Frames(1);
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
}

TEST_F(ActionsTest, WasdCompositeGivesNormalisedDirections) {
    struct Case {
        std::vector<SDL_Scancode> keys;
        Vector2 expected;
    };
    // About 0.707, which gives a diagonal the same length as a single direction: 0.5 + 0.5 = 1.
    // Opposite keys cancel before the length is adjusted, so W, S and D together give a full (1,
    // 0).
    const float d = std::sqrt(0.5f);
    const std::vector<Case> table = {
        {{SDL_SCANCODE_W}, {0, 1}},
        {{SDL_SCANCODE_S}, {0, -1}},
        {{SDL_SCANCODE_A}, {-1, 0}},
        {{SDL_SCANCODE_D}, {1, 0}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_D}, {d, d}},
        {{SDL_SCANCODE_S, SDL_SCANCODE_A}, {-d, -d}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_S}, {0, 0}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_D}, {1, 0}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D}, {0, 0}},
    };
    for (const Case& c : table) {
        for (SDL_Scancode k : c.keys) Key(k, true);
        Frames(1);
        const Vector2 v = Action("move")->ReadValue<Vector2>();
        EXPECT_TRUE(Near(v, c.expected)) << "case with " << c.keys.size() << " keys, first " << c.keys[0];
        // Everything is released again, so the next case starts from zero.
        for (SDL_Scancode k : c.keys) Key(k, false);
        Frames(1);
        EXPECT_TRUE(Near(Action("move")->ReadValue<Vector2>(), {0, 0}));
    }
}

TEST_F(ActionsTest, ValueActionStartsLeavingZeroPerformsOnChangeCancelsWithZero) {
    Recorder rec(Action("move"));
    Key(SDL_SCANCODE_W, true);
    Frames(1);
    ASSERT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed));
    // Started already carries the new value, and Performed follows in the same frame with the same
    // one.
    EXPECT_TRUE(Near(rec.calls[0].value, {0, 1}));
    EXPECT_TRUE(Near(rec.calls[1].value, {0, 1}));
    Frames(2);  // unchanged: nothing
    EXPECT_EQ(rec.calls.size(), 2u);

    Key(SDL_SCANCODE_D, true);
    Frames(1);
    ASSERT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Performed));
    const float d = std::sqrt(0.5f);
    EXPECT_TRUE(Near(rec.calls[2].value, {d, d}));

    // The order matters for the values below: with W up first, D alone is left for a moment,
    // giving (1, 0).
    Key(SDL_SCANCODE_W, false);
    Key(SDL_SCANCODE_D, false);
    Frames(1);
    // The first release is a change to (1, 0), the second the return to zero.
    ASSERT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Performed, P::Performed, P::Canceled));
    EXPECT_TRUE(Near(rec.calls[3].value, {1, 0}));
    EXPECT_TRUE(Near(rec.calls[4].value, {0, 0}));
    EXPECT_EQ(Action("move")->phase(), P::Waiting);
}

TEST_F(ActionsTest, InjectedValuesFollowTheSamePhases) {
    Recorder rec(Action("move"));
    input->SetActionValue("move", {0.5f, 0});
    Frames(1);
    // An action may be named with its map or without; both forms reach the same one. Started is
    // not sent again because the value was already away from zero.
    input->SetActionValue("player/move", {0.5f, 0.25f});
    Frames(1);
    input->SetActionValue("move", {0, 0});
    Frames(1);
    ASSERT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Performed, P::Canceled));
    // Entries 0 and 1 come from the first injection, so the second one is entry 2.
    EXPECT_TRUE(Near(rec.calls[2].value, {0.5f, 0.25f}));
    EXPECT_TRUE(Near(rec.calls[3].value, {0, 0}));
}

TEST_F(ActionsTest, InjectedPressAndReleaseDriveAButton) {
    Recorder rec(Action("grenade"));
    EXPECT_TRUE(input->PressAction("grenade"));
    Frames(1);
    EXPECT_TRUE(input->ReleaseAction("grenade"));
    Frames(1);
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
    // The return value tells whether the action was found: an unknown action fails, and so does a
    // known one under the wrong map.
    EXPECT_FALSE(input->PressAction("noSuchAction"));
    EXPECT_FALSE(input->PressAction("otherMap/grenade"));
}

TEST_F(ActionsTest, LeftStickHasADeadZoneAndTheStrongerOfStickAndKeysWins) {
    Recorder rec(Action("move"));
    // Lies inside the dead zone, so the action must not even start.
    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.1f);
    Frames(1);
    EXPECT_TRUE(rec.calls.empty()) << "a resting stick reads zero";

    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, -1.0f);  // SDL: pushed up
    Frames(1);
    EXPECT_TRUE(Near(Action("move")->ReadValue<Vector2>(), {0, 1}));

    PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, -0.525f);  // halfway through the live range
    Key(SDL_SCANCODE_D, true);
    Frames(1);
    // The key gives length 1 and the stick about 0.5, so the key's direction is taken whole. The
    // two are not added, which would have given a diagonal.
    EXPECT_TRUE(Near(Action("move")->ReadValue<Vector2>(), {1, 0}));
    Key(SDL_SCANCODE_D, false);
    Frames(1);
    // With the key up, the stick's own value returns: a raw 0.525 is rescaled to 0.5, so the
    // output rises smoothly from zero at the edge of the dead zone.
    EXPECT_TRUE(Near(Action("move")->ReadValue<Vector2>(), {0, 0.5f}));
}

TEST_F(ActionsTest, MouseDeltaLooksForOneFrameOnly) {
    Recorder rec(Action("look"));
    // The two motions add up to 3 + 2 = 5 across and 4 + 1 = 5 down, and down becomes negative.
    MouseMotion(100, 100, 3, 4);
    MouseMotion(103, 104, 2, 1);
    Frames(1);
    ASSERT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed));
    // Summed over the frame, y up.
    EXPECT_TRUE(Near(rec.calls[1].value, {5, -5}));
    // No motion arrives in this frame, so the delta is zero again and the action ends without any
    // release event.
    Frames(1);
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
}

TEST_F(ActionsTest, DisablingTheMapCancelsAndSilencesItsActions) {
    InputActionMap* map = input->actions().FindMap("player");
    Recorder jump(Action("jump"));
    Recorder move(Action("move"));
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_W, true);
    Frames(1);
    map->Disable();
    // No frame has run since Disable, so it must deliver Canceled itself, before returning.
    EXPECT_THAT(jump.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
    EXPECT_THAT(move.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
    EXPECT_TRUE(Near(move.calls.back().value, {0, 0}));
    EXPECT_EQ(Action("jump")->phase(), P::Disabled);
    EXPECT_FALSE(Action("jump")->enabled());

    jump.Clear();
    move.Clear();
    // Device state is still tracked while the map is off: Space goes up and D goes down, leaving W
    // and D held when the map comes back.
    Key(SDL_SCANCODE_SPACE, false);
    Key(SDL_SCANCODE_D, true);
    input->PressAction("grenade");
    // No frame has run since the press, so a recorder attached only now would still catch a late
    // delivery.
    Recorder grenade(Action("grenade"));
    Frames(2);
    EXPECT_TRUE(jump.calls.empty());
    EXPECT_TRUE(move.calls.empty());
    EXPECT_TRUE(grenade.calls.empty());
    EXPECT_TRUE(Near(Action("move")->ReadValue<Vector2>(), {0, 0}));

    // Back on, the keys still held count again; the press made while off does not.
    map->Enable();
    Frames(1);
    const float d = std::sqrt(0.5f);
    ASSERT_THAT(move.Phases(), ElementsAre(P::Started, P::Performed));
    EXPECT_TRUE(Near(move.calls.back().value, {d, d}));
    EXPECT_TRUE(grenade.calls.empty());
    // Space was let go while the map was off, so this is a new press and starts the action from
    // the beginning.
    Key(SDL_SCANCODE_SPACE, true);
    Frames(1);
    EXPECT_THAT(jump.Phases(), ElementsAre(P::Started, P::Performed));
}

TEST_F(ActionsTest, ACallbackThatDisablesTheMapEndsThePressCleanly) {
    InputActionMap* map = input->actions().FindMap("player");
    // This handler turns the map off in the middle of a delivery. It is connected before the
    // recorder, yet the recorder must still get Started before Canceled, and Performed must not
    // follow.
    Action("jump")->started.Connect([map](const InputAction::CallbackContext&) { map->Disable(); });
    Recorder jump(Action("jump"));
    Recorder move(Action("move"));
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_SPACE, true);
    Frames(1);
    EXPECT_THAT(jump.Phases(), ElementsAre(P::Started, P::Canceled));
    // The move action gets both of its opening phases before jump's callback disables the map, and
    // then the Canceled that comes with disabling.
    EXPECT_THAT(move.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
    EXPECT_EQ(Action("jump")->phase(), P::Disabled);
}

TEST_F(ActionsTest, CapturedKeyboardReachesNoActionAndReleasesHeldKeys) {
    Recorder move(Action("move"));
    Key(SDL_SCANCODE_W, true);
    Frames(1);
    input->SetKeyboardCaptured(true);
    Key(SDL_SCANCODE_D, true);  // typed into the console
    Frames(1);
    EXPECT_THAT(move.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
    // Capturing clears the raw key state as well as the action, even though no key-up for W was
    // sent.
    EXPECT_FALSE(input->devices().IsKeyDown(SDL_SCANCODE_W));

    input->SetKeyboardCaptured(false);
    Key(SDL_SCANCODE_D, false);
    Frames(1);
    // The D press was swallowed during the capture, so letting it go changes nothing: still the
    // three calls from before. W does not come back either, as it was cleared.
    EXPECT_EQ(move.calls.size(), 3u);
    Key(SDL_SCANCODE_D, true);
    Frames(1);
    // A new press adds Started and Performed: 3 + 2 = 5.
    EXPECT_EQ(move.calls.size(), 5u);
    // Scripted input is not keyboard input: it works while the console is open.
    input->SetKeyboardCaptured(true);
    Recorder jump(Action("jump"));
    input->PressAction("jump");
    Frames(1);
    EXPECT_THAT(jump.Phases(), ElementsAre(P::Started, P::Performed));
}

TEST_F(ActionsTest, LosingWindowFocusReleasesHeldKeys) {
    Recorder rec(Action("jump"));
    Key(SDL_SCANCODE_SPACE, true);
    Frames(1);
    SDL_Event e{};
    // Once focus is gone, the key-up would go to another window, so this event has to stand in for
    // it or the key would stay down.
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input->HandleSdlEvent(e);
    Frames(1);
    EXPECT_THAT(rec.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
}

// An Update of the frame the key went down in already sees the press, and so do its callbacks' effects.
class JumpWatcher : public Behaviour {
public:
    void Update() override {
        // Records each frame whose Update finds jump held, so a test can tell exactly when the
        // press became visible.
        if (InputManager::Current().FindAction("jump")->IsInProgress()) seenAt.push_back(Time::frameCount());
    }
    std::vector<int> seenAt;
};

TEST_F(ActionsTest, CallbacksRunInTheInputPassBeforeUpdate) {
    auto* watcher = GameObject::Create("watcher")->AddComponent<JumpWatcher>();
    int callbackFrame = -1;
    Action("jump")->performed.Connect(
        [&](const InputAction::CallbackContext&) { callbackFrame = Time::frameCount(); });
    // A frame without input comes first; the single entry expected below shows that the watcher
    // recorded nothing in it.
    Frames(1);
    Key(SDL_SCANCODE_SPACE, true);
    Frames(1);
    // After Frames returns, the counter still names the frame just run, so equality means the
    // callback and the Update belonged to the same frame as the press.
    EXPECT_EQ(callbackFrame, Time::frameCount());
    EXPECT_THAT(watcher->seenAt, ElementsAre(Time::frameCount()));
}

}  // namespace
