/*
 * Feeds synthetic SDL events and widget values into the input system and checks the button events,
 * movement, rotation and sensitivity that result. Keys and pad buttons go through the
 * InputManager, and a raise observer notes the resulting event names in order. Movement and
 * rotation reach the possessed controllable, a fake that counts its updates. Much of the
 * InputSystem state is static, so values set in one step stay in force for the next. Possession,
 * sensitivity changes and vehicle buttons come in over the event bus, and take effect without
 * waiting for a frame where the tests check at once.
 */
#include "gameflow/input/InputSystem.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "gameflow/input/VehicleInputBinding.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/support/TestRuntime.h"

using GameflowTest::FakeControllable;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::GlobalConfigs::GlobalConfig;
using Keltra::Input::InputSystem;
using Keltra::Input::VehicleInputBinding;

namespace {

// Narrows the observer to button events, so that possession or sensitivity events do not end up in
// the compared lists. ThrowGrenade is named separately because it has neither suffix.
bool IsButtonEvent(std::string_view name) {
    return name.ends_with("Pressed") || name.ends_with("Released") || name == GameEvent::ThrowGrenade;
}

// A headless runtime whose input layer is fed synthetic SDL events, as the window layer feeds real ones.
class InputSystemTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        input = &runtime->GetOrAddSystem<Engine::InputManager>();
        input->SetScreenSize(800, 600);
        // The observer captures this, so TearDown() has to remove it before the fixture goes away.
        observer = EventSystem::AddRaiseObserver([this](std::string_view name) {
            if (IsButtonEvent(name)) raised.emplace_back(name);
        });
    }
    void TearDown() override {
        EventSystem::RemoveRaiseObserver(observer);
        RuntimeTest::TearDown();
    }
    InputSystem* CreateInputSystem(const std::string& name = "InputSystem") {
        return Engine::GameObject::Create(name)->AddComponent<InputSystem>();
    }

public:
    // Public because the press functions in the binding table call it through an InputSystemTest
    // reference, and C++ does not let a derived test class reach protected members that way.
    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        input->HandleSdlEvent(e);
    }
    void PadButton(SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = 0;
        e.cbutton.button = static_cast<Uint8>(button);
        input->HandleSdlEvent(e);
    }
    void PadTrigger(bool down) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 0;
        e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // 32767 is the top of SDL's axis range, so the trigger is either fully pulled or fully
        // released.
        e.caxis.value = down ? 32767 : 0;
        input->HandleSdlEvent(e);
    }

protected:
    // Possession goes over the event bus. The argument is typed as IControllable*, the interface,
    // whatever concrete fake is passed in.
    void Possess(IControllable* controllable) {
        EventSystem::CallEvent(GameEvent::PossessedControllable, EventArgs<IControllable*>(controllable));
    }

    Engine::InputManager* input = nullptr;
    int observer = 0;
    std::vector<std::string> raised;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(InputSystemTest, EachBindingGivesOneEventPerPressAndRelease) {
    struct Case {
        const char* label;
        std::function<void(InputSystemTest&, bool)> press;
        // The whole list is compared, so order and number count. Interact, grenade and weapon
        // changes list just the press, which means a release must raise nothing.
        Names expected;
        // Keys and buttons are seen even when pressed and released within one frame; the trigger is an
        // axis, read once per frame.
        bool discrete = true;
    };
    const auto key = [](SDL_Scancode code) {
        return [code](InputSystemTest& t, bool down) { t.Key(code, down); };
    };
    const auto pad = [](SDL_GameControllerButton button) {
        return [button](InputSystemTest& t, bool down) { t.PadButton(button, down); };
    };
    const Case cases[] = {
        {"interact F", key(SDL_SCANCODE_F), {"InteractPressed"}},
        {"interact north", pad(SDL_CONTROLLER_BUTTON_Y), {"InteractPressed"}},
        {"grenade G", key(SDL_SCANCODE_G), {"ThrowGrenade"}},
        {"grenade west", pad(SDL_CONTROLLER_BUTTON_X), {"ThrowGrenade"}},
        {"shoot trigger",
         [](InputSystemTest& t, bool down) { t.PadTrigger(down); },
         {"ShootPressed", "ShootReleased"},
         false},
        {"jump space", key(SDL_SCANCODE_SPACE), {"JumpPressed", "JumpReleased"}},
        {"sprint shift", key(SDL_SCANCODE_LSHIFT), {"SprintPressed", "SprintReleased"}},
        {"sprint south", pad(SDL_CONTROLLER_BUTTON_A), {"SprintPressed", "SprintReleased"}},
        {"next weapon U", key(SDL_SCANCODE_U), {"NextWeaponPressed"}},
        {"next weapon shoulder", pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), {"NextWeaponPressed"}},
        {"previous weapon Y", key(SDL_SCANCODE_Y), {"PreviousWeaponPressed"}},
        {"previous weapon shoulder", pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), {"PreviousWeaponPressed"}},
        {"lift up Q", key(SDL_SCANCODE_Q), {"LiftUpPressed", "LiftUpReleased"}},
        {"lift down E", key(SDL_SCANCODE_E), {"LiftDownPressed", "LiftDownReleased"}},
    };
    CreateInputSystem();
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        raised.clear();
        c.press(*this, true);
        Frames(1);
        c.press(*this, false);
        Frames(1);
        EXPECT_EQ(raised, c.expected);
        // A trigger pulled and released within one frame is back at 0 when the axis is read, so
        // there would be no press to see.
        if (!c.discrete) continue;
        // Pressed and released within one frame: still one of each.
        raised.clear();
        c.press(*this, true);
        c.press(*this, false);
        Frames(1);
        EXPECT_EQ(raised, c.expected);
    }
}

TEST_F(InputSystemTest, ExactlyThePossessedControllableGetsFrameAndFixedUpdates) {
    CreateInputSystem();
    auto* a = FakeControllable::Create("A", false);
    auto* b = FakeControllable::Create("B", false);
    Possess(a);
    RunSeconds(1.0);
    // One second is exactly 60 frames. The fixed step runs at about 50 per second and may fall one
    // step to either side.
    EXPECT_EQ(a->frameUpdates, 60);
    EXPECT_NEAR(a->fixedUpdates, 50, 1);
    EXPECT_EQ(b->frameUpdates + b->fixedUpdates, 0);

    // B takes over without A being released first, and A's counter stops from then on.
    Possess(b);
    const int aFrames = a->frameUpdates;
    Frames(10);
    EXPECT_EQ(a->frameUpdates, aFrames);
    EXPECT_EQ(b->frameUpdates, 10);

    // Releasing another object leaves the controlled one in place; releasing it stops the updates.
    EventSystem::CallEvent(GameEvent::UnPossessControllable, PossessControllableEventArgs(a, false, false));
    Frames(1);
    EXPECT_EQ(b->frameUpdates, 11);
    EventSystem::CallEvent(GameEvent::UnPossessControllable, PossessControllableEventArgs(b, false, false));
    Frames(5);
    EXPECT_EQ(b->frameUpdates, 11);
    EXPECT_EQ(InputSystem::ControlledObject(), nullptr);
}

TEST_F(InputSystemTest, WidgetAndActionMovementMergeWithinOne) {
    CreateInputSystem();
    auto* a = FakeControllable::Create("A", false);
    Possess(a);
    // The widget gives x = 1 and the D key gives another 1; the sum is limited to 1 and not 2.
    InputSystem::SetPlayerInputMovementAxis(1.0f, 0.0f);
    Key(SDL_SCANCODE_D, true);
    Frames(1);
    EXPECT_EQ(InputSystem::rawMoveInput.x, 1.0f);
    EXPECT_EQ(a->lastMovement.x, 1.0f);
    InputSystem::SetPlayerInputMovementAxisX(-0.25f);
    InputSystem::SetPlayerInputMovementAxisY(0.5f);
    Key(SDL_SCANCODE_W, true);
    Frames(1);
    // W and D together give a diagonal of length one, 0.7071 on each axis. Adding the widget gives
    // x = 0.7071 - 0.25 = 0.4571, and y = 0.7071 + 0.5 = 1.2071, which is cut to 1.
    EXPECT_NEAR(a->lastMovement.x, 0.7071f - 0.25f, 1e-4f);
    EXPECT_NEAR(a->lastMovement.y, 1.0f, 1e-4f);
    Key(SDL_SCANCODE_D, false);
    Key(SDL_SCANCODE_W, false);
    Frames(1);
    // The widget axis is still (-0.25, 0.5) here, so rawMoveInput holds the keys' part alone.
    EXPECT_EQ(InputSystem::rawMoveInput, Engine::Vector2::zero());
}

TEST_F(InputSystemTest, ControlRotationClampsPitchAndWrapsYaw) {
    CreateInputSystem();
    // A positive y axis lowers the pitch. 30 frames at 50 go far past the limit, so the pitch must
    // stop at exactly -89, and at 89 the other way.
    InputSystem::SetPlayerInputRotationAxis({0.0f, 50.0f});
    Frames(30);
    EXPECT_EQ(InputSystem::ControllRotation().x, -89.0f);
    InputSystem::SetPlayerInputRotationAxis({0.0f, -50.0f});
    Frames(30);
    EXPECT_EQ(InputSystem::ControllRotation().x, 89.0f);

    InputSystem::SetControllRotation({10.0f, 359.0f, 7.0f});
    InputSystem::SetPlayerInputRotationAxis({0.4f, 0.0f});
    Frames(1);
    // 0.4 times the sensitivity of 5 is 2 degrees, so the yaw goes from 359 to 361 and wraps to 1.
    // The roll of 7 set above is dropped to 0.
    EXPECT_NEAR(InputSystem::ControllRotation().y, 1.0f, 1e-4f);
    EXPECT_EQ(InputSystem::ControllRotation().z, 0.0f);
    // The axis is cleared so that nothing but the explicit turn counts. 1 - 3 = -2 wraps to 358,
    // and no frame is needed for it.
    InputSystem::SetPlayerInputRotationAxis(Engine::Vector2::zero());
    InputSystem::AddControllRotation(0.0f, -3.0f);
    EXPECT_NEAR(InputSystem::ControllRotation().y, 358.0f, 1e-4f);
}

TEST_F(InputSystemTest, SensitivityFollowsTheConfigurationWithinItsBounds) {
    // The sensitivity is five times the configured value, held between 0.5 and 5. For example 0.05
    // gives 0.25, raised to 0.5; 0.5 gives 2.5; and 2.5 gives 12.5, cut to 5.
    struct Case {
        float config;
        float sensitivity;
    };
    for (const Case c :
         {Case{0.05f, 0.5f}, Case{0.001f, 0.5f}, Case{0.5f, 2.5f}, Case{1.0f, 5.0f}, Case{2.5f, 5.0f}}) {
        SCOPED_TRACE(c.config);
        GlobalConfig::ResetForTesting();
        // The entries have to be set before the system is created, since it reads them while being
        // created and no frame runs before the check.
        GlobalConfig::Set<float>(InputSystem::kSensitivityXKey, c.config);
        GlobalConfig::Set<float>(InputSystem::kSensitivityYKey, c.config);
        auto* system = CreateInputSystem();
        EXPECT_FLOAT_EQ(InputSystem::currentRotationSensitivityX, c.sensitivity);
        EXPECT_FLOAT_EQ(InputSystem::currentRotationSensitivityY, c.sensitivity);
        // Destroyed at once, because a new input system removes itself while an earlier one is
        // alive, and the next pass would then read nothing.
        Engine::Object::DestroyImmediate(system->gameObject());
    }

    // Changed from the options: stored in the entry and in force at once.
    GlobalConfig::ResetForTesting();
    CreateInputSystem();
    EXPECT_FLOAT_EQ(InputSystem::currentRotationSensitivityX, 5.0f);
    EventSystem::CallEvent(GameEvent::SensitivityXChanged, EventArgs<float>(0.2f));
    // This argument is an int where the one above is a float; 1 stands for the full sensitivity of
    // 5.
    EventSystem::CallEvent(GameEvent::SensitivityYChanged, EventArgs<int>(1));
    EXPECT_FLOAT_EQ(InputSystem::currentRotationSensitivityX, 1.0f);
    EXPECT_FLOAT_EQ(InputSystem::currentRotationSensitivityY, 5.0f);
    EXPECT_FLOAT_EQ(GlobalConfig::Get<float>(InputSystem::kSensitivityXKey)->value, 0.2f);
}

TEST_F(InputSystemTest, ASensitivityEntryOfAnotherTypeCountsAsItsDefault) {
    // Read as a number, 0 would give the lower bound of 0.5. As the entry is not a float it counts
    // as the default of 1, hence 5, and the failed cast is logged. The string entry is treated
    // alike.
    GlobalConfig::Set<int32_t>(InputSystem::kSensitivityXKey, 0);
    GlobalConfig::Set<std::string>(InputSystem::kSensitivityYKey, "fast");
    Engine::ScopedLogCapture log;
    CreateInputSystem();
    EXPECT_FLOAT_EQ(InputSystem::currentRotationSensitivityX, 5.0f);
    EXPECT_FLOAT_EQ(InputSystem::currentRotationSensitivityY, 5.0f);
    EXPECT_TRUE(log.Contains("cast failed"));
    // A wrongly typed entry does not block later changes: 0.5 gives 2.5 at once.
    EventSystem::CallEvent(GameEvent::SensitivityXChanged, EventArgs<float>(0.5f));
    EXPECT_FLOAT_EQ(InputSystem::currentRotationSensitivityX, 2.5f);
}

TEST_F(InputSystemTest, DisablingGivesOneLastZeroUpdateAndThenNone) {
    CreateInputSystem();
    auto* a = FakeControllable::Create("A", false);
    Possess(a);
    InputSystem::SetPlayerInputMovementAxis(0.0f, 1.0f);
    Key(SDL_SCANCODE_D, true);
    Frames(2);
    // The x comes from the key and the y from the widget. The two are added without being scaled
    // to length one, so both stay at 1.
    EXPECT_EQ(a->lastMovement, Engine::Vector2(1.0f, 1.0f));
    const int frames = a->frameUpdates, fixed = a->fixedUpdates;

    InputSystem::DisableInput();
    EXPECT_FALSE(InputSystem::IsInputEnabled());
    // No frame has run since DisableInput(), so the call itself makes one frame update and one
    // fixed update with zero movement. Without them the controllable would keep acting on its last
    // input of (1, 1).
    EXPECT_EQ(a->frameUpdates, frames + 1);
    EXPECT_EQ(a->fixedUpdates, fixed + 1);
    EXPECT_EQ(a->lastMovement, Engine::Vector2::zero());
    Frames(10);
    EXPECT_EQ(a->frameUpdates, frames + 1);
    EXPECT_EQ(a->fixedUpdates, fixed + 1);

    InputSystem::EnableInput();
    EXPECT_TRUE(InputSystem::IsInputEnabled());
    // The widget value is set after enabling. D was never released, yet x is 0 in the update that
    // follows: the key held through the disabled time does not move the controllable in that
    // frame.
    InputSystem::SetPlayerInputMovementAxis(0.0f, -1.0f);
    Frames(1);
    EXPECT_EQ(a->frameUpdates, frames + 2);
    EXPECT_EQ(a->lastMovement, Engine::Vector2(0.0f, -1.0f));
}

TEST_F(InputSystemTest, AThrowingControllableIsLoggedAndTheLoopGoesOn) {
    CreateInputSystem();
    auto* a = FakeControllable::Create("A", false);
    // The exception must not leave the input system's update. It is logged with its message, and
    // later frames go on calling the same controllable.
    a->throwOnUpdate = true;
    Possess(a);
    Engine::ScopedLogCapture log;
    Frames(3);
    EXPECT_TRUE(log.Contains("[InputSystem]"));
    EXPECT_TRUE(log.Contains("broken controllable"));
    a->throwOnUpdate = false;
    Frames(1);
    // The three throwing updates were not counted by the fake, so 1 is the one good update.
    EXPECT_EQ(a->frameUpdates, 1);
}

TEST_F(InputSystemTest, ASecondInstanceGoesAndADestroyedOneLeavesTheBus) {
    auto* first = CreateInputSystem("First");
    CreateInputSystem("Second");
    // The second instance removes its whole object, not just the component, and this is complete
    // after one frame. The first one keeps its listeners.
    Frames(1);
    EXPECT_EQ(InputSystem::Instance(), first);
    EXPECT_EQ(Engine::GameObject::Find("Second"), nullptr);
    EXPECT_TRUE(EventSystem::HasEventListeners(GameEvent::SensitivityXChanged));

    // Destroy() takes effect by the end of the frame, so one has to run before the checks.
    Engine::Object::Destroy(first->gameObject());
    Frames(1);
    EXPECT_EQ(InputSystem::Instance(), nullptr);
    EXPECT_FALSE(InputSystem::IsInputEnabled());
    for (const char* name : {GameEvent::PossessedControllable, GameEvent::UnPossessControllable,
                             GameEvent::SensitivityXChanged, GameEvent::SensitivityYChanged})
        EXPECT_FALSE(EventSystem::HasEventListeners(name)) << name;
    // The InputManager still accepts the key, but without an input system no button event comes of
    // it.
    raised.clear();
    Key(SDL_SCANCODE_F, true);
    Frames(1);
    EXPECT_TRUE(raised.empty());
}

TEST_F(InputSystemTest, VehicleButtonsDriveTheWidgetAxis) {
    CreateInputSystem();
    const auto raise = [](const char* name) { EventSystem::CallEvent(name); };
    raise("VehicleAcceleratePressed");
    EXPECT_EQ(InputSystem::playerInputMovementAxis, Engine::Vector2(0.0f, 1.0f));
    // The later press wins over a direction that is still held, so y goes from 1 straight to -1.
    // Releasing the brake then gives 0 and does not bring the held accelerate back.
    raise("VehicleBrakePressed");
    EXPECT_EQ(InputSystem::playerInputMovementAxis, Engine::Vector2(0.0f, -1.0f));
    raise("VehicleBrakeReleased");
    EXPECT_EQ(InputSystem::playerInputMovementAxis, Engine::Vector2(0.0f, 0.0f))
        << "accelerate is still held";
    raise("VehicleTurnLeftPressed");
    EXPECT_EQ(InputSystem::playerInputMovementAxis, Engine::Vector2(-1.0f, 0.0f));
    // Turn left was not released; turn right replaces its -1 with 1. The x and y axes are kept
    // apart, so accelerating does not disturb the turn.
    raise("VehicleTurnRightPressed");
    raise("VehicleAcceleratePressed");
    EXPECT_EQ(InputSystem::playerInputMovementAxis, Engine::Vector2(1.0f, 1.0f));
    raise("VehicleTurnRightReleased");
    raise("VehicleAccelerateReleased");
    EXPECT_EQ(InputSystem::playerInputMovementAxis, Engine::Vector2::zero());
    EXPECT_EQ(VehicleInputBinding::currentXAxis, 0.0f);
}
