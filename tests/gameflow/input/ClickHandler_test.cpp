/*
 * Drives taps through the input layer and checks what comes out as events. A touch injected into
 * the InputManager is reported by the pointer watcher, the click handler judges whether it was a
 * tap, and ClickOnScreen then carries the screen position and the object under it. The listeners
 * are plain functions, so they collect into file-level vectors that have to be cleared before use.
 * Time moves only when a test runs frames, which is why touches are followed by Frames() or
 * RunSeconds().
 */
#include "gameflow/input/ClickHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/InputManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "gameflow/game/Player.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/input/ScreenPointerWatcher.h"
#include "tests/support/TestRuntime.h"

using Engine::Vector2;
using Engine::Vector3;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Input::InputSystem;

namespace {

struct Click {
    Vector3 position;
    Engine::GameObject* object;
};
std::vector<Click> clicks;
void OnClick(const Keltra::Events::EventArgs<>* args) {
    // ArgsAs gives null when the event carries another argument type, and such an event is not
    // recorded.
    if (auto* a = Keltra::Events::ArgsAs<ClickedOnScreenEventArgs>(args))
        clicks.push_back({a->clickPosition, a->clickedObject});
}

std::vector<std::pair<std::string, Vector2>> pointerEvents;
void OnPointerDown(const Keltra::Events::EventArgs<>* args) {
    if (auto* a = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<Vector2>>(args))
        pointerEvents.emplace_back("down", a->value);
}
void OnPointerUp(const Keltra::Events::EventArgs<>* args) {
    if (auto* a = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<Vector2>>(args))
        pointerEvents.emplace_back("up", a->value);
}

// Touches injected into the input layer reach the tap detector through the pointer watcher, with a camera
// looking at a box ten units ahead.
class ClickHandlerTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Storage goes to a temporary directory and preferences to memory, so a test neither reads
        // nor changes the real ones; TearDown() puts both back.
        Engine::Storage::SetPersistentRoot(dir.path());
        Engine::Preferences::UseInMemoryStore();
        clicks.clear();
        EventSystem::RegisterEventListener(GameEvent::ClickOnScreen, Listener::Of(&OnClick));

        Engine::GameObject* input = Engine::GameObject::Create("InputSystem");
        input->AddComponent<InputSystem>();
        input->AddComponent<Keltra::Input::ScreenPointerWatcher>();
        Engine::GameObject::Create("ClickHandler")->AddComponent<Keltra::Input::ClickHandler>();

        Engine::GameObject* view = Engine::GameObject::Create("Camera");
        view->transform()->SetPosition({0, 1, -10});
        camera = view->AddComponent<Engine::Camera>();
        Player::currentCamera = camera;
        box = Engine::GameObject::Create("Box");
        box->transform()->SetPosition({0, 1, 0});
        box->AddComponent<Engine::BoxCollider>();
        // One frame lets the new components start before a test sends its first touch.
        Frames(1);
    }
    void TearDown() override {
        // The listener is a fresh Listener::Of over the same function, which is enough to find the
        // registered one.
        EventSystem::UnRegisterEventListener(GameEvent::ClickOnScreen, Listener::Of(&OnClick));
        RuntimeTest::TearDown();
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
    }

    Vector2 ScreenPointOf(Vector3 world) const {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // The finger is down for one frame plus holdSeconds, so the default hold is slightly longer
    // than 0.1 s. The frame after the release lets the tap be handled before the caller looks at
    // clicks.
    void Tap(Vector2 at, double holdSeconds = 0.1) {
        Engine::InputManager::Current().TouchDown(0, at);
        Frames(1);
        RunSeconds(holdSeconds);
        Engine::InputManager::Current().TouchUp(0, at);
        Frames(1);
    }

    TestSupport::TempDir dir;
    Engine::Camera* camera = nullptr;
    Engine::GameObject* box = nullptr;
};

}  // namespace

TEST_F(ClickHandlerTest, AShortTapPicksTheObjectUnderTheFinger) {
    const Vector2 onBox = ScreenPointOf(box->transform()->position());
    Tap(onBox);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].object, box);
    // The reported position is the screen point with z at 0, not the point hit in the world.
    EXPECT_EQ(clicks[0].position, Vector3(onBox.x, onBox.y, 0));

    // Nothing under the finger is still a tap on the view.
    Tap(ScreenPointOf({30, 20, 0}));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].object, nullptr);
}

TEST_F(ClickHandlerTest, LongPressesHeldButtonsAndDisabledInputPickNothing) {
    const Vector2 onBox = ScreenPointOf(box->transform()->position());
    // Half a second is too long for a tap, while the default 0.1 s is accepted.
    Tap(onBox, 0.5);
    EXPECT_TRUE(clicks.empty());

    // The event is raised by hand, as no real button exists here. It blocks taps until the
    // matching up event below, which has to come before the next step or that step would prove
    // nothing.
    EventSystem::CallEvent(GameEvent::PointerDownOnUIButton);
    Tap(onBox);
    EXPECT_TRUE(clicks.empty());
    EventSystem::CallEvent(GameEvent::PointerUpOnUIButton);

    InputSystem::DisableInput();
    Tap(onBox);
    EXPECT_TRUE(clicks.empty());
    InputSystem::EnableInput();

    // With the button released and input enabled again the same tap counts, so the earlier blocks
    // left nothing behind.
    Tap(onBox);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ClickHandlerTest, ThePointerWatcherReportsEveryTouchWithItsPosition) {
    using Keltra::Input::ScreenPointerWatcher;
    pointerEvents.clear();
    EventSystem::RegisterEventListener(ScreenPointerWatcher::kPointerDownEvent, Listener::Of(&OnPointerDown));
    EventSystem::RegisterEventListener(ScreenPointerWatcher::kPointerUpEvent, Listener::Of(&OnPointerUp));
    // Down, move and up arrive within one frame and must not be merged. The move gives no event of
    // its own, and the up event carries its own position (120, 210), not that of the last move.
    Engine::InputManager::Current().TouchDown(3, {100, 200});
    Engine::InputManager::Current().TouchMove(3, {120, 200});
    Engine::InputManager::Current().TouchUp(3, {120, 210});
    Frames(1);
    EventSystem::UnRegisterEventListener(ScreenPointerWatcher::kPointerDownEvent,
                                         Listener::Of(&OnPointerDown));
    EventSystem::UnRegisterEventListener(ScreenPointerWatcher::kPointerUpEvent, Listener::Of(&OnPointerUp));
    ASSERT_EQ(pointerEvents.size(), 2u);
    EXPECT_EQ(pointerEvents[0], (std::pair<std::string, Vector2>("down", {100, 200})));
    EXPECT_EQ(pointerEvents[1], (std::pair<std::string, Vector2>("up", {120, 210})));
}
