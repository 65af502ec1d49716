/*
 * Sends pointer downs, moves and ups through CanvasInput to small scenes and compares the exact
 * order of the handler calls that follow. The handler components write "object:event:pointer"
 * entries to a log owned by the fixture, which they reach through a file-level pointer set in
 * SetUp and cleared in TearDown. Most tests build their targets first, then play one gesture, then
 * compare the whole log, so an extra, absent or reordered call fails them. The last test feeds
 * touches to InputManager instead and needs a frame to run before they arrive as pointer events.
 */
#include "engine/canvas/EventSystem.h"

#include <gtest/gtest.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/EventTrigger.h"
#include "engine/input/InputManager.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;
using Log = std::vector<std::string>;

namespace {

// Components are created by AddComponent and know nothing of the fixture, so this is their way to
// its log. While it is null, Record drops events.
Log* gLog = nullptr;

// The object's name is the only thing that tells two handlers of one kind apart, so a test gives
// its targets different names. Pointer 0 pressing "Stick" gives "Stick:down:0".
void Record(const Component* c, const char* what, const PointerEventData& e) {
    if (gLog) gLog->push_back(c->gameObject()->name + ":" + what + ":" + std::to_string(e.pointerId));
}

class Pressable : public Behaviour,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler {
public:
    void OnPointerDown(PointerEventData& e) override { Record(this, "down", e); }
    void OnPointerUp(PointerEventData& e) override { Record(this, "up", e); }
    void OnPointerClick(PointerEventData& e) override { Record(this, "click", e); }
};

class Hoverable : public Behaviour,
                  public IPointerEnterHandler,
                  public IPointerExitHandler,
                  public IPointerMoveHandler {
public:
    void OnPointerEnter(PointerEventData& e) override { Record(this, "enter", e); }
    void OnPointerExit(PointerEventData& e) override { Record(this, "exit", e); }
    void OnPointerMove(PointerEventData& e) override { Record(this, "move", e); }
};

class Draggable : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData& e) override { Record(this, "begin", e); }
    void OnDrag(PointerEventData& e) override {
        Record(this, "drag", e);
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData& e) override { Record(this, "end", e); }
    // Holds the delta of the latest drag call only, not a sum over the gesture.
    Vector2 lastDelta;
};

class PointerEvents : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        gLog = &log;
        canvas = MakeCanvas();
    }
    void TearDown() override {
        // Cleared before the scene is torn down, so handlers that run during teardown add nothing
        // and the pointer never outlives the log it names.
        gLog = nullptr;
        CanvasTest::TearDown();
    }
    // The image gives the pointer something to hit, and T on the same object receives the events.
    // The center is relative to the parent: (100, 100) inside a 200 x 200 parent is its middle.
    template <class T = Pressable>
    T* Target(const std::string& name, GameObject* parent, Vector2 center, Vector2 size = {100, 100}) {
        return ImageAt(name, parent, center, size)->gameObject()->AddComponent<T>();
    }
    Log log;
    GameObject* canvas = nullptr;
};

// The two gestures are interleaved to show that press state is kept per pointer id. Finger 0 ends
// 4 right and 3 up of its press point, a distance of 5, which is still short enough for a click.
TEST_F(PointerEvents, TwoFingersPressTwoControlsIndependently) {
    Target("Stick", canvas, {200, 200});
    Target("Fire", canvas, {1000, 200});
    CanvasInput::PointerDown(0, {200, 200});
    CanvasInput::PointerDown(1, {1000, 200});
    CanvasInput::PointerMove(0, {203, 202});
    CanvasInput::PointerUp(1, {1001, 200});
    CanvasInput::PointerUp(0, {204, 203});
    EXPECT_EQ(log, (Log{"Stick:down:0", "Fire:down:1", "Fire:up:1", "Fire:click:1", "Stick:up:0",
                        "Stick:click:0"}));
    // A lifted finger's pointer is dropped, so looking it up gives null rather than an old state.
    EXPECT_EQ(EventSystem::current()->GetPointer(0), nullptr);
}

// A move of 6 keeps the click, while one of 15 starts a drag. The move that crosses the threshold
// sends both begin and the first drag, and lifting sends up before end, with no click.
TEST_F(PointerEvents, ASmallMoveIsAClickAndALongOneIsADragWithoutClick) {
    auto* changer = Target("WeaponChanger", canvas, {500, 300}, {300, 100});
    changer->gameObject()->AddComponent<Draggable>();
    CanvasInput::PointerDown(0, {500, 300});
    CanvasInput::PointerMove(0, {506, 300});
    CanvasInput::PointerUp(0, {506, 300});
    EXPECT_EQ(log, (Log{"WeaponChanger:down:0", "WeaponChanger:up:0", "WeaponChanger:click:0"}));

    log.clear();
    CanvasInput::PointerDown(2, {500, 300});
    CanvasInput::PointerMove(2, {515, 300});
    CanvasInput::PointerMove(2, {530, 300});
    CanvasInput::PointerUp(2, {530, 300});
    EXPECT_EQ(log, (Log{"WeaponChanger:down:2", "WeaponChanger:begin:2", "WeaponChanger:drag:2",
                        "WeaponChanger:drag:2", "WeaponChanger:up:2", "WeaponChanger:end:2"}));
    // The delta runs from the previous move, 515 to 530, and not from the press at 500, which
    // would give 30.
    EXPECT_EQ(changer->GetComponent<Draggable>()->lastDelta, Vector2(15, 0));
}

// The pointer comes back to its exact press point before lifting. The click stays cancelled
// because passing the threshold once, here by 30, counts for the rest of the press.
TEST_F(PointerEvents, MovingPastTheThresholdCancelsTheClickEvenWithoutADragHandler) {
    Target("Reload", canvas, {500, 300}, {300, 100});
    CanvasInput::PointerDown(0, {500, 300});
    CanvasInput::PointerMove(0, {530, 300});
    CanvasInput::PointerMove(0, {500, 300});
    CanvasInput::PointerUp(0, {500, 300});
    EXPECT_EQ(log, (Log{"Reload:down:0", "Reload:up:0"}));
}

// Pointer 0 lifts over another control and pointer 1 over neither. Accelerate gets its up both
// times, so it can't stick in the pressed state, and Brake hears nothing of a press that began
// elsewhere.
TEST_F(PointerEvents, UpGoesToThePressTargetWhereverThePointerIsButClickNeedsIt) {
    Target("Accelerate", canvas, {100, 100});
    Target("Brake", canvas, {300, 100});
    CanvasInput::PointerDown(0, {100, 100});
    CanvasInput::PointerUp(0, {300, 100});
    CanvasInput::PointerDown(1, {100, 100});
    CanvasInput::PointerUp(1, {700, 600});
    EXPECT_EQ(log, (Log{"Accelerate:down:0", "Accelerate:up:0", "Accelerate:down:1", "Accelerate:up:1"}));
}

// Covers both ways of switching a control off during a press: disabling the component and
// deactivating its object. Neither an up nor a click arrives, although the pointer is still at the
// same place.
TEST_F(PointerEvents, APressedControlThatIsDisabledGetsNoUp) {
    auto* shoot = Target("Shoot", canvas, {100, 100});
    CanvasInput::PointerDown(0, {100, 100});
    shoot->SetEnabled(false);
    CanvasInput::PointerUp(0, {100, 100});
    Target("Jump", canvas, {300, 100});
    CanvasInput::PointerDown(1, {300, 100});
    GameObject::Find("Jump")->SetActive(false);
    CanvasInput::PointerUp(1, {300, 100});
    EXPECT_EQ(log, (Log{"Shoot:down:0", "Jump:down:1"}));
}

TEST_F(PointerEvents, DestroyedPressTargetIsForgotten) {
    auto* item = Target("Item", canvas, {100, 100});
    CanvasInput::PointerDown(0, {100, 100});
    Object::Destroy(item->gameObject());
    // Destroy takes effect with the frame, so the up below arrives when the press target no longer
    // exists.
    Frames(1);
    CanvasInput::PointerUp(0, {100, 100});
    EXPECT_EQ(log, (Log{"Item:down:0"}));
}

// Icon is hit but handles nothing, and no object above it handles down. The press then goes to the
// nearest ancestor that takes clicks, so the later click reaches Minimap.
TEST_F(PointerEvents, DownWithoutHandlerPressesTheNearestClickHandlerAbove) {
    struct ClickOnly : Behaviour, IPointerClickHandler {
        void OnPointerClick(PointerEventData& e) override { Record(this, "click", e); }
    };
    Image* panel = ImageAt("Minimap", canvas, {200, 200}, {200, 200});
    panel->gameObject()->AddComponent<ClickOnly>();
    ImageAt("Icon", panel->gameObject(), {100, 100}, {20, 20});
    CanvasInput::PointerDown(0, {200, 200});
    // Read between down and up, as the pointer is gone once the finger lifts. pressTarget is the
    // object that will be clicked, rawPressTarget the one actually hit.
    EXPECT_EQ(EventSystem::current()->GetPointer(0)->pressTarget.Get(), panel->gameObject());
    EXPECT_EQ(EventSystem::current()->GetPointer(0)->rawPressTarget->name, "Icon");
    CanvasInput::PointerUp(0, {200, 200});
    EXPECT_EQ(log, (Log{"Minimap:click:0"}));
}

TEST_F(PointerEvents, DragOnAScrollViewReleasesTheButtonUnderTheFinger) {
    Image* list = ImageAt("List", canvas, {400, 300}, {400, 400});
    list->gameObject()->AddComponent<Draggable>();
    ImageAt("Entry", list->gameObject(), {200, 200}, {300, 60})->gameObject()->AddComponent<Pressable>();
    CanvasInput::PointerDown(0, {400, 300});
    CanvasInput::PointerMove(0, {400, 340});
    CanvasInput::PointerUp(0, {400, 340});
    // The drag belongs to List and the press to Entry. Entry is therefore released as soon as the
    // drag begins, between List's begin and its first drag, and gets no click. When one object has
    // both roles, as WeaponChanger does, its up waits for the finger to lift.
    EXPECT_EQ(log, (Log{"Entry:down:0", "List:begin:0", "Entry:up:0", "List:drag:0", "List:end:0"}));
}

// The trigger sits on Entry, in front of the draggable List. If it claimed events it has no entry
// for, the drag would stop at Entry and List could not scroll.
TEST_F(PointerEvents, TriggerTakesOnlyTheEventsItHasEntriesFor) {
    Image* list = ImageAt("List", canvas, {400, 300}, {400, 400});
    list->gameObject()->AddComponent<Draggable>();
    Image* entry = ImageAt("Entry", list->gameObject(), {200, 200}, {300, 60});
    auto* trigger = entry->gameObject()->AddComponent<EventTrigger>();
    int clicks = 0;
    trigger->AddEntry(EventTriggerType::PointerClick, [&](PointerEventData&) { ++clicks; });
    CanvasInput::PointerDown(0, {400, 300});
    CanvasInput::PointerUp(0, {400, 300});
    EXPECT_EQ(clicks, 1);
    CanvasInput::PointerDown(0, {400, 300});
    CanvasInput::PointerMove(0, {400, 360});
    CanvasInput::PointerUp(0, {400, 360});
    EXPECT_EQ(clicks, 1);
    // The first tap leaves no trace here because Draggable handles neither presses nor clicks.
    // Only the 60-unit drag does, and it adds no click to the counter.
    EXPECT_EQ(log, (Log{"List:begin:0", "List:drag:0", "List:end:0"}));
    std::vector<Vector2> downs;
    // An entry added after the trigger has already handled events counts from the next event on.
    trigger->AddEntry(EventTriggerType::PointerDown,
                      [&](PointerEventData& e) { downs.push_back(e.pressPosition); });
    CanvasInput::PointerDown(3, {410, 305});
    EXPECT_EQ(downs, (std::vector<Vector2>{{410, 305}}));
}

// Inner covers 275 to 325 on both axes and Outer 200 to 400. Going onto Inner doesn't exit Outer,
// since an ancestor of the hovered object stays entered, and moves then reach both, Outer first.
// At (250, 250) only Inner is left, and at (900, 600) Outer is too.
TEST_F(PointerEvents, EnterAndExitFollowThePointerAndALiftedFingerLeaves) {
    auto* outer = Target<Hoverable>("Outer", canvas, {300, 300}, {200, 200});
    Image* inner = ImageAt("Inner", outer->gameObject(), {100, 100}, {50, 50});
    inner->gameObject()->AddComponent<Hoverable>();
    CanvasInput::PointerMove(-1, {210, 210});
    CanvasInput::PointerMove(-1, {300, 300});
    CanvasInput::PointerMove(-1, {305, 300});
    CanvasInput::PointerMove(-1, {250, 250});
    CanvasInput::PointerMove(-1, {900, 600});
    EXPECT_EQ(log,
              (Log{"Outer:enter:-1", "Outer:move:-1", "Inner:enter:-1", "Outer:move:-1", "Inner:move:-1",
                   "Outer:move:-1", "Inner:move:-1", "Inner:exit:-1", "Outer:move:-1", "Outer:exit:-1"}));
    log.clear();
    // No move came before this touch, so the down itself sends the enters. Lifting sends the
    // exits, deepest object first.
    CanvasInput::PointerDown(4, {300, 300});
    CanvasInput::PointerUp(4, {300, 300});
    // Entering from nowhere goes from the deepest object up.
    EXPECT_EQ(log, (Log{"Inner:enter:4", "Outer:enter:4", "Inner:exit:4", "Outer:exit:4"}));
}

// The second down of finger 0 closes the open press where the finger last was, over A, which
// therefore gets a click as well as its up before B is pressed.
TEST_F(PointerEvents, ALostUpIsFinishedBeforeTheNextDownOfThatFinger) {
    Target("A", canvas, {100, 100});
    Target("B", canvas, {300, 100});
    CanvasInput::PointerDown(0, {100, 100});
    CanvasInput::PointerDown(0, {300, 100});
    CanvasInput::PointerUp(0, {300, 100});
    EXPECT_EQ(log, (Log{"A:down:0", "A:up:0", "A:click:0", "B:down:0", "B:up:0", "B:click:0"}));
}

// The button destroys its own object from inside its click. The second tap at the same place
// checks that nothing still refers to it.
TEST_F(PointerEvents, HandlerMayDestroyItsObjectDuringTheEvent) {
    auto* button = ImageAt("Close", canvas, {100, 100}, {50, 50})->gameObject()->AddComponent<Button>();
    button->onClick.Connect([button] { Object::Destroy(button->gameObject()); });
    CanvasInput::PointerDown(0, {100, 100});
    CanvasInput::PointerUp(0, {100, 100});
    Frames(1);
    EXPECT_EQ(GameObject::Find("Close"), nullptr);
    CanvasInput::PointerDown(0, {100, 100});
    CanvasInput::PointerUp(0, {100, 100});
}

TEST_F(PointerEvents, HandlersThatDestroyAtOnceLeaveNothingDangling) {
    struct Vanishing : Behaviour, IPointerEnterHandler, IPointerDownHandler, IPointerUpHandler {
        const char* when = "";
        // Compares the text, not the addresses, of the stage names. DestroyImmediate may end this
        // component's life within the call, so no member may be touched after it.
        void Vanish(const char* now) {
            if (std::string(now) == when) Object::DestroyImmediate(gameObject());
        }
        void OnPointerEnter(PointerEventData&) override { Vanish("enter"); }
        void OnPointerDown(PointerEventData&) override { Vanish("down"); }
        void OnPointerUp(PointerEventData&) override { Vanish("up"); }
    };
    // Each round removes Inner at another point: on enter, before its down can arrive; on down,
    // while it is being pressed; on up, which comes when Outer's 40-unit drag takes over. The
    // gesture must still run to its end.
    for (const char* when : {"enter", "down", "up"}) {
        Image* outer = ImageAt("Outer", canvas, {300, 300}, {200, 200});
        outer->gameObject()->AddComponent<Draggable>();
        auto* inner = ImageAt("Inner", outer->gameObject(), {100, 100}, {50, 50})
                          ->gameObject()
                          ->AddComponent<Vanishing>();
        inner->when = when;
        CanvasInput::PointerDown(0, {300, 300});
        CanvasInput::PointerMove(0, {340, 300});
        CanvasInput::PointerUp(0, {340, 300});
        EXPECT_EQ(GameObject::Find("Inner"), nullptr) << when;
        Object::DestroyImmediate(outer->gameObject());
    }
}

TEST_F(PointerEvents, PointerSeesLayoutChangesMadeThisFrame) {
    auto* target = Target("Moved", canvas, {100, 100}, {50, 50});
    // No frame runs between this move and the press, so the hit test must work with the new
    // position and not with the one from the last layout.
    target->GetComponent<RectTransform>()->SetAnchoredPosition({600, 400});
    CanvasInput::PointerDown(0, {600, 400});
    CanvasInput::PointerUp(0, {600, 400});
    EXPECT_EQ(log, (Log{"Moved:down:0", "Moved:up:0", "Moved:click:0"}));
}

TEST_F(PointerEvents, TouchesFromTheInputLayerArriveAfterItsFingerDown) {
    // A touch area reads the last finger that went down when its pointer-down arrives.
    struct TouchArea : Behaviour, IPointerDownHandler, IPointerUpHandler {
        void OnPointerDown(PointerEventData& e) override {
            // The temporary string lives until the end of this statement, so its c_str is valid
            // for the whole call to Record.
            Record(this, ("down finger " + std::to_string(lastFinger)).c_str(), e);
        }
        void OnPointerUp(PointerEventData& e) override { Record(this, "up", e); }
        int lastFinger = -1;
        void OnFinger(const Finger& f) { lastFinger = f.index; }
    };
    auto* stick = Target<TouchArea>("Stick", canvas, {200, 200});
    auto* look = Target<TouchArea>("Look", canvas, {900, 300});
    InputManager& input = InputManager::Current();
    // Both areas listen to every finger, so lastFinger is right only if each finger's signal is
    // followed by its own pointer-down. Were both signals sent first, Stick would record finger 5
    // instead of 2.
    input.fingerDown.Connect(stick, &TouchArea::OnFinger);
    input.fingerDown.Connect(look, &TouchArea::OnFinger);
    input.TouchDown(2, {200, 200});
    input.TouchDown(5, {900, 300});
    Frames(1);
    input.TouchUp(2, {200, 200});
    Frames(1);
    EXPECT_EQ(log, (Log{"Stick:down finger 2:2", "Look:down finger 5:5", "Stick:up:2"}));
    ASSERT_NE(EventSystem::current()->GetPointer(5), nullptr);
    // Lifting finger 2 must leave finger 5 pressed.
    EXPECT_TRUE(EventSystem::current()->GetPointer(5)->pressed);
}

}  // namespace
