/*
 * Gives input tests a headless runtime, helpers that build SDL events and a recorder for what an
 * action reports. Each helper fills in one event and passes it to the InputManager through
 * HandleSdlEvent; the test then runs a frame and reads the action or the recorder. SetUp must have
 * run before a helper is used, since it fetches the InputManager they all share.
 */
#pragma once
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "tests/support/TestRuntime.h"

namespace InputTest {

// Every callback an action delivers, in order.
class Recorder {
public:
    struct Call {
        Engine::InputActionPhase phase;
        Engine::Vector2 value;
    };
    // The callbacks capture this recorder's address, so it must not be moved or destroyed while
    // the action can still call them. Only phases delivered after construction are seen.
    explicit Recorder(Engine::InputAction* action) {
        auto record = [this](const Engine::InputAction::CallbackContext& c) {
            // The value is read during the callback because the action's current value may have
            // changed by the time a test looks. Buttons are read as a Vector2 too, so one Call
            // type serves both kinds of action.
            calls.push_back({c.phase, c.ReadValue<Engine::Vector2>()});
        };
        action->started.Connect(record);
        action->performed.Connect(record);
        action->canceled.Connect(record);
    }
    std::vector<Engine::InputActionPhase> Phases() const {
        std::vector<Engine::InputActionPhase> p;
        for (const Call& c : calls) p.push_back(c.phase);
        return p;
    }
    void Clear() { calls.clear(); }

    std::vector<Call> calls;
};

// A headless runtime whose input layer is fed synthetic SDL events, exactly as the window layer feeds real
// ones.
class Fixture : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Needs the runtime that the base SetUp has just prepared.
        input = &runtime->GetOrAddSystem<Engine::InputManager>();
        input->SetScreenSize(800, 600);
    }

    Engine::InputAction* Action(const std::string& name) {
        Engine::InputAction* a = input->FindAction(name);
        // EXPECT is used because ASSERT cannot return from a function with a result; an unknown
        // name fails the test and still gives back null.
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        input->HandleSdlEvent(e);
    }
    void PadButton(int pad, SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = static_cast<Uint8>(button);
        input->HandleSdlEvent(e);
    }
    void PadAxis(int pad, SDL_GameControllerAxis axis, float value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = static_cast<Uint8>(axis);
        // Maps -1..1 to -32767..32767 and drops the fraction, so 0.5 becomes 16383. Values outside
        // that range do not fit the type. For stick Y axes, SDL counts down as positive.
        e.caxis.value = static_cast<Sint16>(value * 32767.0f);
        input->HandleSdlEvent(e);
    }
    void PadRemoved(int pad) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEREMOVED;
        e.cdevice.which = pad;
        input->HandleSdlEvent(e);
    }
    // SDL coordinates: top-left origin, y down.
    void MouseMotion(int x, int y, int dx, int dy, bool fromTouch = false) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // SDL marks mouse events it makes up from touches with this id, which lets a test imitate
        // them.
        e.motion.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
        e.motion.x = x;
        e.motion.y = y;
        // The relative motion is sent as given and not worked out from x and y, so a test has to
        // keep the two consistent itself.
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        input->HandleSdlEvent(e);
    }
    void MouseButton(int x, int y, bool down, bool fromTouch = false) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        input->HandleSdlEvent(e);
    }
    // Normalised window coordinates, top-left origin.
    void FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
        // The type is one of SDL's finger events. The touch device is fixed, so separate fingers
        // differ by their finger id alone.
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        input->HandleSdlEvent(e);
    }

    // Null until SetUp has run.
    Engine::InputManager* input = nullptr;
};

}  // namespace InputTest
