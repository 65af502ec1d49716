#pragma once
#include <array>
#include <bitset>
#include <map>

#include "engine/input/Finger.h"
#include "engine/input/Gyroscope.h"
#include "engine/input/InputControl.h"
#include "engine/math/Vector2.h"

namespace Engine {

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// The state of every device as of the events applied so far. The input manager writes it while it drains its
// event queue; actions and game code read it.
class InputDevices {
public:
    static constexpr int kMaxFingers = 10;
    static constexpr int kKeyCount = 512;
    // Sticks read zero inside the inner radius and full beyond the outer one, so a resting stick never
    // drifts.
    static constexpr float kStickDeadZoneMin = 0.125f;
    static constexpr float kStickDeadZoneMax = 0.925f;

    InputDevices();

    Vector2 ReadControl(InputControl control) const;

    bool IsKeyDown(int scancode) const;
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseDelta() const { return mouseDelta_; }
    bool IsMouseButtonDown(MouseControl button) const;
    bool hasGamepad() const { return !gamepads_.empty(); }
    // The gamepad used last, or -1.
    int currentGamepad() const { return currentGamepad_; }
    const Finger& finger(int slot) const { return fingers_[slot]; }
    // The finger that went down while no other touched, until it lifts; -1 when none.
    int primaryFinger() const { return primaryFinger_; }
    int FreeFingerSlot() const;
    Vector2 screenSize() const { return screenSize_; }
    Gyroscope& gyroscope() { return gyroscope_; }
    const Gyroscope& gyroscope() const { return gyroscope_; }

    void SetScreenSize(Vector2 size) { screenSize_ = size; }
    // Starts a frame: per-frame movement (mouse and finger deltas) goes back to zero.
    void BeginFrame();
    void SetKey(int scancode, bool down);
    void ReleaseKeyboard();
    void MoveMouse(Vector2 position, Vector2 delta);
    void SetMouseButton(MouseControl button, bool down);
    void ReleaseMouseButtons();
    void SetGamepadButton(int gamepad, GamepadControl button, bool down);
    // Sticks in [-1, 1] with y up, triggers in [0, 1].
    void SetGamepadAxis(int gamepad, GamepadAxis axis, float value);
    void AddGamepad(int gamepad);
    void RemoveGamepad(int gamepad);
    void FingerDown(int slot, Vector2 position);
    void FingerMove(int slot, Vector2 position);
    void FingerUp(int slot, Vector2 position);

    static Vector2 ApplyStickDeadZone(Vector2 stick);

private:
    struct Gamepad {
        std::array<bool, kGamepadButtonCount> buttons{};
        std::array<float, static_cast<int>(GamepadAxis::Count)> axes{};
    };
    Vector2 ReadGamepad(GamepadControl control) const;

    std::bitset<kKeyCount> keys_;
    Vector2 mousePosition_;
    Vector2 mouseDelta_;
    std::array<bool, 3> mouseButtons_{};
    std::map<int, Gamepad> gamepads_;
    int currentGamepad_ = -1;
    std::array<Finger, kMaxFingers> fingers_;
    int primaryFinger_ = -1;
    Vector2 screenSize_{1280.0f, 720.0f};
    Gyroscope gyroscope_;
};

}  // namespace Engine
