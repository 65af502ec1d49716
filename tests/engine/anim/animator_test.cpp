/*
 * Exercises Animator through small controllers written as JSON in the tests: events, transitions,
 * parameters, root motion, loading and state-machine behaviours. A typical test builds an object
 * with Make, adds a recording component, sets parameters or calls Play, then advances time with
 * Frames or one explicit Step and compares what was recorded. EventLog and MoveTaker sit on the
 * receiving end of the animator's callbacks, so the tests see delivery as game code would.
 * Expected counts and times follow from 60 frames a second and clips that are mostly 1 s long, so
 * changing either shifts the arithmetic.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/IAnimationEventReceiver.h"
#include "engine/anim/IAnimatorMoveReceiver.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

// Length of one frame as the tests count it: 170 frames make 2.83 s. Event times are checked to
// within one of these.
constexpr float kFrame = 1.0f / 60.0f;

struct Fired {
    std::string function;
    float time;
};

// Records every event it is offered; handles only the names it is told to.
class EventLog : public Behaviour, public IAnimationEventReceiver {
public:
    // Left empty, the log accepts any name. Once filled, an unlisted name is still recorded but
    // answered with false, which the animator takes as unhandled.
    std::vector<std::string> handles;
    std::vector<Fired> fired;
    bool OnAnimationEvent(const std::string& function) override {
        // Recorded before the handled check, so Count includes refused events. The time is that of
        // the frame delivering the event, which may be slightly after the event's own time.
        fired.push_back({function, Time::time()});
        for (const auto& h : handles)
            if (h == function) return true;
        return handles.empty();
    }
    int Count(const std::string& function) const {
        int n = 0;
        // The comparison adds 1 or 0, so this counts exact name matches.
        for (const auto& f : fired) n += f.function == function;
        return n;
    }
};

class MoveTaker : public Behaviour, public IAnimatorMoveReceiver {
public:
    Vector3 total;
    int calls = 0;
    void OnAnimatorMove(Animator& animator) override {
        // deltaPosition covers the latest step, so adding it once per call rebuilds the whole path
        // travelled.
        total += animator.deltaPosition();
        ++calls;
    }
};

// Gives null when the controller is inconsistent, which the rejection test relies on; the other
// callers pass valid JSON.
std::shared_ptr<AnimatorController> Controller(const std::string& json) {
    return AnimatorController::FromJson(Json::parse(json), "test");
}

// One looping state with two events, a one-shot state, and a trigger between them.
const char* kTwoStates = R"({
  "parameters": [
    {"name": "Go", "type": "Trigger"},
    {"name": "Speed", "type": "Float", "default": 1}
  ],
  "layers": [{
    "name": "Base", "defaultState": "Walk",
    "states": [
      {"name": "Walk", "length": 1.0, "loop": true, "speedParameter": "Speed",
       "events": [{"time": 0.5, "function": "Half"}, {"time": 0.0, "function": "Start"}]},
      {"name": "Once", "length": 1.0,
       "events": [{"time": 0.5, "function": "OnceHalf"}, {"time": 1.0, "function": "OnceEnd"}]}
    ],
    "transitions": [
      {"from": "Walk", "to": "Once", "conditions": [{"parameter": "Go", "mode": "If"}]},
      {"from": "Once", "to": "Walk", "exitTime": 1.0}
    ]
  }]
})";

class AnimatorTest : public TestSupport::RuntimeTest {
protected:
    // Receivers may be added after this returns: the controller is set here, but an event at time
    // 0 waits for the first step, so a log added before the first frame still hears it.
    Animator* Make(const std::string& json, GameObject** out = nullptr) {
        GameObject* go = GameObject::Create("Character");
        auto* animator = go->AddComponent<Animator>();
        animator->SetController(Controller(json));
        if (out) *out = go;
        return animator;
    }
};

TEST_F(AnimatorTest, LoopingEventsFireOncePerLoopAtTheirTimes) {
    GameObject* go = nullptr;
    Make(kTwoStates, &go);
    auto* log = go->AddComponent<EventLog>();
    // Start is due at 0, 1 and 2 s and Half at 0.5, 1.5 and 2.5 s, so 2.83 s covers three of both
    // and stops short of a fourth Start at 3 s.
    Frames(170);  // 2.83 s: loops 0, 1 and 2

    ASSERT_EQ(log->Count("Start"), 3);
    ASSERT_EQ(log->Count("Half"), 3);
    // Separate counters turn the nth firing of a name into its due time: the third Half has halves
    // at 2, hence 2.5 s.
    int starts = 0, halves = 0;
    for (const auto& f : log->fired) {
        const float due =
            f.function == "Start" ? static_cast<float>(starts++) : 0.5f + static_cast<float>(halves++);
        // Fired in the first frame whose step reaches the event's time.
        EXPECT_GE(f.time, due - 1e-4f) << f.function;
        // With the lower bound this leaves a window of one frame: the first Half must be stamped
        // between 0.5 and about 0.517 s. The 1e-4 absorbs float error from summing frame times.
        EXPECT_LT(f.time, due + kFrame + 1e-4f) << f.function;
    }
}

TEST_F(AnimatorTest, OneShotEventsFireOnceIncludingTheLastFrame) {
    GameObject* go = nullptr;
    Animator* animator = Make(kTwoStates, &go);
    auto* log = go->AddComponent<EventLog>();
    // Play takes effect before the first frame, so Once starts at time 0 and its frames can be
    // counted from here.
    animator->Play("Once");
    // 59 frames are 0.983 s: past the event at 0.5, one frame short of the one at 1.0.
    Frames(59);
    EXPECT_EQ(log->Count("OnceHalf"), 1);
    EXPECT_EQ(log->Count("OnceEnd"), 0);
    // Frame 60 reaches the clip's end, where the OnceEnd event and the exit transition fall due
    // together. Leaving the state first would lose the event.
    Frames(1);
    EXPECT_EQ(log->Count("OnceEnd"), 1) << "an event at the clip's end fires before the exit transition";
    // Go is never set, so Walk keeps looping and Once is not entered again; both counts must stay
    // at 1.
    Frames(200);
    EXPECT_EQ(log->Count("OnceHalf"), 1);
    EXPECT_EQ(log->Count("OnceEnd"), 1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
}

TEST_F(AnimatorTest, SpeedParameterScalesClipTime) {
    for (float speed : {0.5f, 2.0f, 3.0f}) {
        SCOPED_TRACE(speed);
        GameObject* go = nullptr;
        Animator* animator = Make(kTwoStates, &go);
        auto* log = go->AddComponent<EventLog>();
        animator->SetFloat("Speed", speed);
        Frames(110);  // 1.83 s
        // Walk is 1 s long, so its clip time equals its normalized time. 110 frames give 0.917 at
        // speed 0.5, 3.667 at speed 2 and 5.5 at speed 3.
        const double clipTime = 110.0 * kFrame * speed;
        // Half falls at 0.5, 1.5, 2.5 and so on, so the count is the whole loops since the first
        // one, plus one: 1, 4 and 6 for the three speeds. Speed 3 ends right on the sixth; kFrame
        // as a float is a hair above 1/60, so floor still gives 5.
        const int expected = static_cast<int>(std::floor(clipTime - 0.5)) + 1;
        EXPECT_EQ(log->Count("Half"), expected);
        AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        // normalizedTime keeps completed loops in its whole part: 5.5 means halfway through the
        // sixth loop, not 0.5.
        EXPECT_NEAR(info.normalizedTime, clipTime, 1e-3);
        EXPECT_FLOAT_EQ(info.speedMultiplier, speed);
        // Removes this pass's character before the next one is built, so a single animator runs at
        // a time.
        Object::DestroyImmediate(go);
    }
}

// The animator sits on Body, between Player above it and Hand below it, with Camera beside it.
// Events go to Body and up to Player, not down to Hand or across to Camera.
TEST_F(AnimatorTest, EventsReachReceiversOnTheObjectAndItsOwnersOnly) {
    GameObject* player = GameObject::Create("Player");
    auto* movement = player->AddComponent<EventLog>();
    auto* combat = player->AddComponent<EventLog>();
    GameObject* body = GameObject::Create("Body", player->transform());
    auto* bodyLog = body->AddComponent<EventLog>();
    GameObject* hand = GameObject::Create("Hand", body->transform());
    auto* handLog = hand->AddComponent<EventLog>();
    GameObject* sibling = GameObject::Create("Camera", player->transform());
    auto* siblingLog = sibling->AddComponent<EventLog>();

    auto* animator = body->AddComponent<Animator>();
    animator->SetController(Controller(kTwoStates));
    Frames(1);

    // Player carries two logs and all three receivers answer true, so a handled event still goes
    // on to the remaining receivers, on the same object and further up.
    for (EventLog* log : {movement, combat, bodyLog}) EXPECT_EQ(log->Count("Start"), 1);
    EXPECT_TRUE(handLog->fired.empty());
    EXPECT_TRUE(siblingLog->fired.empty());
}

TEST_F(AnimatorTest, AnEventNobodyHandlesIsReportedOnce) {
    GameObject* go = nullptr;
    Make(kTwoStates, &go);
    auto* log = go->AddComponent<EventLog>();
    // Half is now refused by the sole receiver, while Start is still handled.
    log->handles = {"Start"};
    ScopedLogCapture capture;
    Frames(170);
    EXPECT_EQ(log->Count("Half"), 3);
    // Half goes unhandled in three loops but is logged once, so a missing handler does not flood
    // the log on a looping clip.
    EXPECT_EQ(capture.sink().Count("'Half'"), 1);
    EXPECT_EQ(capture.sink().Count("'Start'"), 0);
}

TEST_F(AnimatorTest, ReceiverSwitchingTheStateEndsTheOldStatesEvents) {
    // Two events in the same step: the first one's receiver plays another state, the second must not fire.
    GameObject* go = nullptr;
    Animator* animator = Make(kTwoStates, &go);
    struct Switcher : public Behaviour, public IAnimationEventReceiver {
        Animator* animator = nullptr;
        std::vector<std::string> seen;
        bool OnAnimationEvent(const std::string& f) override {
            seen.push_back(f);
            // Changes state from inside the callback, while the animator is still working through
            // the step's events.
            if (f == "OnceHalf") animator->Play("Walk", 0, 0.75f);
            return true;
        }
    };
    auto* switcher = go->AddComponent<Switcher>();
    switcher->animator = animator;
    animator->Play("Once");
    // A single 2 s step passes both 0.5 and 1.0, so OnceHalf and OnceEnd fall due together. With
    // Frames they would land in different steps and the case would not arise.
    animator->Step(2.0f);
    EXPECT_EQ(switcher->seen, std::vector<std::string>{"OnceHalf"});
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    // Exactly 0.75: the rest of the 2 s step is dropped rather than spent in the new state.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    Animator* animator = Make(kTwoStates);
    animator->SetTrigger("Go");
    // GetBool on a trigger tells whether it is still pending.
    EXPECT_TRUE(animator->GetBool("Go"));
    Frames(1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Once"));
    EXPECT_FALSE(animator->GetBool("Go"));
    // Once lasts 60 frames, so about ten are left in Walk. A trigger that had survived its
    // transition would send the character straight back to Once in that time.
    Frames(70);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Walk")) << "exit time returns and stays";

    animator->SetTrigger("Go");
    // Reset before any frame has run, so the transition never gets to see the trigger.
    animator->ResetTrigger("Go");
    Frames(5);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
}

TEST_F(AnimatorTest, ConditionsByParameterType) {
    // One row: set writes parameter P, and taken tells whether a single step must then move the
    // machine from A to B. The threshold is a float even for Int rows and has no bearing on If and
    // IfNot.
    struct Case {
        const char* type;
        const char* mode;
        float threshold;
        std::function<void(Animator&)> set;
        bool taken;
    };
    // The rows at the threshold pin down strict comparison: 0.5 is not Greater than 0.5, nor 2
    // than 2. The last row sets nothing, so IfNot passes because an undeclared default for a Bool
    // is false.
    const std::vector<Case> cases = {
        {"Float", "Greater", 0.5f, [](Animator& a) { a.SetFloat("P", 0.6f); }, true},
        {"Float", "Greater", 0.5f, [](Animator& a) { a.SetFloat("P", 0.5f); }, false},
        {"Float", "Less", 0.1f, [](Animator& a) { a.SetFloat("P", -1.0f); }, true},
        {"Int", "Equals", 2, [](Animator& a) { a.SetInteger("P", 2); }, true},
        {"Int", "Equals", 2, [](Animator& a) { a.SetInteger("P", 3); }, false},
        {"Int", "NotEqual", 2, [](Animator& a) { a.SetInteger("P", 3); }, true},
        {"Int", "Greater", 2, [](Animator& a) { a.SetInteger("P", 2); }, false},
        {"Bool", "If", 0, [](Animator& a) { a.SetBool("P", true); }, true},
        {"Bool", "IfNot", 0, [](Animator& a) { a.SetBool("P", true); }, false},
        {"Bool", "IfNot", 0, [](Animator&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.mode + " " + std::to_string(c.threshold));
        // No defaultState is given, so the machine starts in A, the first state listed. The
        // transition is incomplete here: without conditions or an exit time the controller would
        // be rejected, so the conditions go in before FromJson.
        Json j = Json::parse(R"({"parameters": [], "layers": [{"name": "Base",
            "states": [{"name": "A", "loop": true}, {"name": "B", "loop": true}],
            "transitions": [{"from": "A", "to": "B"}]}]})");
        j["parameters"].push_back({{"name", "P"}, {"type", c.type}});
        j["layers"][0]["transitions"][0]["conditions"] =
            Json::array({{{"parameter", "P"}, {"mode", c.mode}, {"threshold", c.threshold}}});
        GameObject* go = GameObject::Create("C");
        auto* animator = go->AddComponent<Animator>();
        animator->SetController(AnimatorController::FromJson(j));
        ASSERT_TRUE(animator->isInitialized());
        c.set(*animator);
        animator->Step(kFrame);
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).IsName("B"), c.taken);
        Object::DestroyImmediate(go);
    }
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnStateUnlessAllowed) {
    for (bool toSelf : {false, true}) {
        SCOPED_TRACE(toSelf);
        // Hit is a Bool rather than a trigger, so the condition stays true on every step and
        // Flinch could be entered again and again.
        Json j = Json::parse(R"({"parameters": [{"name": "Hit", "type": "Bool"}], "layers": [{"name": "Base",
            "states": [{"name": "Idle", "loop": true}, {"name": "Flinch", "length": 2}],
            "transitions": [{"from": "Any State", "to": "Flinch", "conditions": [{"parameter": "Hit", "mode": "If"}]}]}]})");
        j["layers"][0]["transitions"][0]["canTransitionToSelf"] = toSelf;
        GameObject* go = GameObject::Create("C");
        auto* animator = go->AddComponent<Animator>();
        animator->SetController(AnimatorController::FromJson(j));
        animator->SetBool("Hit", true);
        // Flinch is 2 s long, so a step advances it by 1/120. Left alone it reaches 30/120 = 0.25;
        // restarted on every step it stays at about 0.008, since the transition is taken before
        // the step's time is added.
        for (int i = 0; i < 30; ++i) animator->Step(kFrame);
        AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName("Flinch"));
        // Restarting every step keeps the clip at one step's progress.
        EXPECT_NEAR(info.normalizedTime, toSelf ? kFrame / 2 : 30 * kFrame / 2, 1e-4);
        Object::DestroyImmediate(go);
    }
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndUnknownStatesAreReported) {
    Animator* animator = Make(kTwoStates);
    // Layer -1 names no particular layer; the state is still found on layer 0. No step follows, so
    // the checks below see the switch made by Play itself.
    animator->Play("Once", -1, 0.25f);
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Once"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_FALSE(info.loop);
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Walk")));

    ScopedLogCapture capture;
    // An unknown name must leave the current state untouched as well as being logged.
    animator->Play("Nowhere");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Once"));
    EXPECT_TRUE(capture.Contains("no state 'Nowhere' to play"));
}

TEST_F(AnimatorTest, MissingOrMistypedParametersWarnOnceAndChangeNothing) {
    Animator* animator = Make(kTwoStates);
    ScopedLogCapture capture;
    // Three passes repeat both mistakes, an undeclared name and a Bool write to the Float
    // parameter Speed, to show that each is logged once.
    for (int i = 0; i < 3; ++i) {
        animator->SetFloat("Missing", 1.0f);
        animator->SetBool("Speed", true);
    }
    // Still the default from the JSON: the mistyped write was ignored, not converted.
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1.0f);
    EXPECT_EQ(capture.sink().Count("no float parameter 'Missing'"), 1);
    EXPECT_EQ(capture.sink().Count("no bool parameter 'Speed'"), 1);
}

TEST_F(AnimatorTest, ReactivationResetsStatesAndParameters) {
    GameObject* go = nullptr;
    Animator* animator = Make(kTwoStates, &go);
    // Moves speed, state and time away from their initial values, so a reset of each can be told
    // apart from no change.
    animator->SetFloat("Speed", 2.0f);
    animator->Play("Once", 0, 0.5f);
    Frames(3);
    go->SetActive(false);
    Frames(3);
    // No frame runs between this and the checks, so the reset must be complete once the object is
    // active again.
    go->SetActive(true);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1.0f);

    // A disabled animator holds still; enabling it again also starts afresh.
    animator->Play("Walk", 0, 0.5f);
    animator->SetEnabled(false);
    // Ten running frames would carry Walk from 0.5 to about 0.667.
    Frames(10);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    animator->SetEnabled(true);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, ParametersSetBeforeTheFirstFrameAreKept) {
    Animator* animator = Make(kTwoStates);
    // The reset that reactivation performs must not also happen on the first frame, or values set
    // right after creation would be lost.
    animator->SetFloat("Speed", 2.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 2.0f);
}

// ---- root motion ----

const char* kRootMotion = R"({
  "parameters": [],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "loop": true},
    {"name": "Leap", "length": 1.0, "rootMotion": [
      {"time": 0, "position": [0, 0, 0]}, {"time": 0.5, "position": [0, 1, 1]}, {"time": 1.0, "position": [0, 0, 2]}]},
    {"name": "Crawl", "length": 1.0, "loop": true, "rootMotion": [
      {"time": 0, "position": [0, 0, 0]}, {"time": 1.0, "position": [0, 0, 1]}]}
  ]}]
})";

// Compares per axis, so a failure names the component that is off. The default tolerance leaves
// room for error summed over many small per-frame moves.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(AnimatorTest, RootMotionMovesTheCharacterAlongItsFacing) {
    GameObject* go = nullptr;
    Animator* animator = Make(kRootMotion, &go);
    go->transform()->SetPosition({10, 0, 0});
    // Turned this way, the clip's forward Z becomes world X, while Y stays up.
    go->transform()->SetEulerAngles({0, 90, 0});  // facing +X
    animator->applyRootMotion = true;
    animator->Play("Leap");
    // 0.5 s into Leap the root is at (0, 1, 1), which turns into (1, 1, 0) and is added to the
    // start at x = 10.
    Frames(30);
    ExpectNear(go->transform()->position(), {11, 1, 0});
    // Leap ends 30 frames into these 40. It does not loop, so the last ten add nothing and the
    // total stays at two units forward.
    Frames(40);
    ExpectNear(go->transform()->position(), {12, 0, 0});
}

TEST_F(AnimatorTest, RootMotionOffLeavesTheTransform) {
    GameObject* go = nullptr;
    Animator* animator = Make(kRootMotion, &go);
    animator->Play("Leap");
    Frames(30);
    // applyRootMotion is left at its default, off. The motion is still computed, about 0.033 units
    // of z a frame here, for code that wants to use it itself.
    EXPECT_GT(animator->deltaPosition().z, 0.0f) << "the motion is still measured";
    Frames(40);
    ExpectNear(go->transform()->position(), Vector3::zero());
}

TEST_F(AnimatorTest, LoopingRootMotionAccumulatesAcrossLoops) {
    GameObject* go = nullptr;
    Animator* animator = Make(kRootMotion, &go);
    animator->applyRootMotion = true;
    animator->Play("Crawl");
    // Two and a half loops of one unit. The jump from the loop's end back to its start must not
    // count as motion, or the character would end at 0.5.
    Frames(150);  // 2.5 s
    ExpectNear(go->transform()->position(), {0, 0, 2.5f});
}

TEST_F(AnimatorTest, MoveReceiverAboveTheAnimatorTakesTheMotion) {
    GameObject* root = GameObject::Create("Player");
    auto* taker = root->AddComponent<MoveTaker>();
    GameObject* body = GameObject::Create("Body", root->transform());
    auto* animator = body->AddComponent<Animator>();
    animator->SetController(Controller(kRootMotion));
    animator->applyRootMotion = true;
    // Idle has no root motion, so the receiver must not be called, not even with a zero move.
    Frames(5);
    EXPECT_EQ(taker->calls, 0) << "a state without root motion hands nothing over";
    animator->Play("Leap");
    // Leap moves for 60 frames and then holds its end, so the last ten calls carry a zero delta
    // but still happen.
    Frames(70);
    ExpectNear(taker->total, {0, 0, 2});
    ExpectNear(body->transform()->position(), Vector3::zero());
    // applyRootMotion is on, yet neither object moves: a receiver on the parent replaces the
    // animator's own move, and MoveTaker merely sums it.
    ExpectNear(root->transform()->position(), Vector3::zero());
    EXPECT_EQ(taker->calls, 70) << "every frame spent in a state with root motion";
}

// ---- data ----

TEST_F(AnimatorTest, InconsistentControllersAreRejected) {
    // why is a piece of the log message the rejection must produce, so a controller refused for a
    // different reason fails the test.
    struct Case {
        const char* why;
        const char* json;
    };
    // Several rows leave out parameters and must still get as far as the fault they name, so that
    // key is optional. The last row also has no layers, yet its unknown type has to be reported.
    const std::vector<Case> cases = {
        {"at least one layer", R"({"parameters": [], "layers": []})"},
        {"no states", R"({"layers": [{"name": "B", "states": []}]})"},
        {"no state 'C'", R"({"layers": [{"name": "B", "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "C", "exitTime": 1}]}]})"},
        {"unknown parameter 'X'", R"({"layers": [{"name": "B", "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "X", "mode": "If"}]}]}]})"},
        {"does not fit", R"({"parameters": [{"name": "F", "type": "Float"}], "layers": [{"name": "B",
            "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "F", "mode": "If"}]}]}]})"},
        {"neither conditions nor an exit time", R"({"layers": [{"name": "B", "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A"}]}]})"},
        {"declared twice", R"({"layers": [{"name": "B", "states": [{"name": "A"}, {"name": "A"}]}]})"},
        {"'length' must be above 0",
         R"({"layers": [{"name": "B", "states": [{"name": "A", "length": 0}]}]})"},
        {"not a float parameter", R"({"parameters": [{"name": "I", "type": "Int"}],
            "layers": [{"name": "B", "states": [{"name": "A", "speedParameter": "I"}]}]})"},
        {"time must be in [0, 1]", R"({"layers": [{"name": "B", "states": [{"name": "A",
            "events": [{"time": 1.5, "function": "F"}]}]}]})"},
        {"unknown parameter type", R"({"parameters": [{"name": "P", "type": "Vector"}], "layers": []})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Created anew for each row, so a message from an earlier row cannot satisfy a later one.
        ScopedLogCapture capture;
        EXPECT_EQ(Controller(c.json), nullptr);
        EXPECT_TRUE(capture.Contains(c.why));
    }
}

TEST_F(AnimatorTest, MissingControllerFileGivesNullAndALogLine) {
    ScopedLogCapture capture;
    EXPECT_EQ(AnimatorController::Get("NoSuchController"), nullptr);
    EXPECT_TRUE(capture.Contains("NoSuchController"));
}

TEST_F(AnimatorTest, TemplatesReferenceControllersByKey) {
    auto t = Template::FromJson(Json::parse(R"({"name": "Walker", "components": [
        {"type": "Animator", "controller": "Pedestrian", "applyRootMotion": true}]})"));
    GameObject* go = Instantiate(*t);
    auto* animator = go->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->isInitialized());
    EXPECT_TRUE(animator->applyRootMotion);
    // Looking the key up again gives the same controller object, so characters built from one
    // template share it.
    EXPECT_EQ(animator->runtimeAnimatorController(), AnimatorController::Get("Pedestrian"));
    Json saved = Serialize(go);
    // Saving writes the key the template used, not the controller's contents.
    EXPECT_EQ(saved["components"][0]["controller"], "Pedestrian");
}

// ---- state-machine behaviours ----

int machineEnters = 0;
// Counts machine starts and writes a parameter from inside the callback, which shows that a
// behaviour may change the animator that is calling it.
class PickIdle : public StateMachineBehaviour {
public:
    void OnStateMachineEnter(Animator& animator, int layerIndex) override {
        ++machineEnters;
        animator.SetInteger("Idle", 1);
    }
};
// Registers the class under the name a layer's behaviours list uses to ask for it.
TOLVARAN_STATE_MACHINE_BEHAVIOUR(PickIdle, "TestPickIdle");

TEST_F(AnimatorTest, StateMachineBehavioursHearTheMachineStartAgainAfterReactivation) {
    // The counter is a global that outlives a test, so a repeated run would otherwise start from
    // the old count.
    machineEnters = 0;
    GameObject* go = nullptr;
    Animator* animator = Make(R"({"parameters": [{"name": "Idle", "type": "Int"}],
        "layers": [{"name": "Base", "behaviours": ["TestPickIdle"], "states": [{"name": "A", "loop": true}]}]})",
                              &go);
    Frames(3);
    EXPECT_EQ(machineEnters, 1);
    EXPECT_EQ(animator->GetInteger("Idle"), 1);
    go->SetActive(false);
    go->SetActive(true);
    // Back at the default: reactivation resets parameters at once, but the behaviour hears the new
    // start on the next frame, which sets Idle to 1 again.
    EXPECT_EQ(animator->GetInteger("Idle"), 0);
    Frames(1);
    EXPECT_EQ(machineEnters, 2);
    EXPECT_EQ(animator->GetInteger("Idle"), 1);
}

}  // namespace
