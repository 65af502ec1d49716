/*
 * Keeps the latest state of every input device and lets any control be read as one Vector2. The
 * setters each record one change, and ReadControl picks the matching keyboard, mouse, gamepad or
 * touch state. BeginFrame has to run before a frame's changes are applied, because mouse and
 * finger movement adds up from there while held keys, buttons and axes carry over. Gamepad reads
 * go through a single current pad, which the gamepad setters choose as a side effect.
 */
#include "engine/input/InputDevices.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// Gives the button's place in mouseButtons_. Delta is movement and has no place there, so it
// yields -1, which callers must check before indexing.
int MouseIndex(MouseControl button) {
    switch (button) {
        case MouseControl::LeftButton:
            return 0;
        case MouseControl::RightButton:
            return 1;
        case MouseControl::MiddleButton:
            return 2;
        case MouseControl::Delta:
            break;
    }
    return -1;
}
}  // namespace

InputDevices::InputDevices() {
    // A slot's index is set once here; touching and lifting change only the other fields.
    for (int i = 0; i < kMaxFingers; ++i) fingers_[i].index = i;
}

// Buttons, keys and triggers put their value in x and leave y at zero, so callers handle every
// control in the same shape.
Vector2 InputDevices::ReadControl(InputControl control) const {
    switch (control.device) {
        case InputDeviceKind::Keyboard:
            return {IsKeyDown(control.code) ? 1.0f : 0.0f, 0.0f};
        case InputDeviceKind::Mouse: {
            const auto c = static_cast<MouseControl>(control.code);
            if (c == MouseControl::Delta) return mouseDelta_;
            return {IsMouseButtonDown(c) ? 1.0f : 0.0f, 0.0f};
        }
        case InputDeviceKind::Gamepad:
            return ReadGamepad(static_cast<GamepadControl>(control.code));
        case InputDeviceKind::Touchscreen:
            return primaryFinger_ >= 0 ? fingers_[primaryFinger_].delta : Vector2::zero();
    }
    return Vector2::zero();
}

Vector2 InputDevices::ReadGamepad(GamepadControl control) const {
    // A lookup with find keeps a read from creating a pad. With no current pad the id is -1,
    // nothing is found and every control reads zero.
    auto it = gamepads_.find(currentGamepad_);
    if (it == gamepads_.end()) return Vector2::zero();
    const Gamepad& g = it->second;
    auto axis = [&](GamepadAxis a) { return g.axes[static_cast<int>(a)]; };
    switch (control) {
        case GamepadControl::LeftStick:
            return ApplyStickDeadZone({axis(GamepadAxis::LeftX), axis(GamepadAxis::LeftY)});
        case GamepadControl::RightStick:
            return ApplyStickDeadZone({axis(GamepadAxis::RightX), axis(GamepadAxis::RightY)});
        case GamepadControl::LeftTrigger:
            return {axis(GamepadAxis::LeftTrigger), 0.0f};
        case GamepadControl::RightTrigger:
            return {axis(GamepadAxis::RightTrigger), 0.0f};
        default: {
            const int b = static_cast<int>(control);
            // The range test comes first so that a value past the last button, such as Count,
            // never indexes the array.
            return {b < kGamepadButtonCount && g.buttons[b] ? 1.0f : 0.0f, 0.0f};
        }
    }
}

// Works on the stick's length, not on each axis, so the direction is kept. The stick (0.315, 0.42)
// has length 0.525, which scales to (0.525 - 0.125) / 0.8 = 0.5 and gives (0.3, 0.4). A corner
// reading of (1, 1) is capped to length 1.
Vector2 InputDevices::ApplyStickDeadZone(Vector2 stick) {
    const float m = stick.magnitude();
    // This return also keeps a zero length from reaching the division below.
    if (m <= kStickDeadZoneMin) return Vector2::zero();
    const float scaled = std::min(1.0f, (m - kStickDeadZoneMin) / (kStickDeadZoneMax - kStickDeadZoneMin));
    return stick / m * scaled;
}

bool InputDevices::IsKeyDown(int scancode) const {
    return scancode >= 0 && scancode < kKeyCount && keys_.test(static_cast<size_t>(scancode));
}

bool InputDevices::IsMouseButtonDown(MouseControl button) const {
    const int i = MouseIndex(button);
    return i >= 0 && mouseButtons_[i];
}

// Returns the lowest slot not touching, or -1 when all ten are in use.
int InputDevices::FreeFingerSlot() const {
    for (int i = 0; i < kMaxFingers; ++i)
        if (!fingers_[i].isActive) return i;
    return -1;
}

void InputDevices::BeginFrame() {
    mouseDelta_ = Vector2::zero();
    for (Finger& f : fingers_) f.delta = Vector2::zero();
}

void InputDevices::SetKey(int scancode, bool down) {
    // bitset::set throws on an index out of range, so scancodes outside the table are dropped
    // first.
    if (scancode >= 0 && scancode < kKeyCount) keys_.set(static_cast<size_t>(scancode), down);
}

void InputDevices::ReleaseKeyboard() {
    keys_.reset();
}

void InputDevices::MoveMouse(Vector2 position, Vector2 delta) {
    mousePosition_ = position;
    // Several moves can arrive in one frame; the position keeps the last one and the delta their
    // sum.
    mouseDelta_ += delta;
}

void InputDevices::SetMouseButton(MouseControl button, bool down) {
    const int i = MouseIndex(button);
    if (i >= 0) mouseButtons_[i] = down;
}

void InputDevices::ReleaseMouseButtons() {
    mouseButtons_.fill(false);
}

void InputDevices::SetGamepadButton(int gamepad, GamepadControl button, bool down) {
    const int b = static_cast<int>(button);
    if (b >= kGamepadButtonCount) return;
    gamepads_[gamepad].buttons[b] = down;
    // Only a press makes a pad current, so letting go of a button on an idle pad does not switch
    // to it.
    if (down) currentGamepad_ = gamepad;
}

void InputDevices::SetGamepadAxis(int gamepad, GamepadAxis axis, float value) {
    const bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
    value = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    gamepads_[gamepad].axes[static_cast<int>(axis)] = value;
    // A stick resting near its centre on another pad must not take over the one being played.
    if (std::fabs(value) > kStickDeadZoneMin) currentGamepad_ = gamepad;
}

void InputDevices::AddGamepad(int gamepad) {
    // try_emplace leaves a pad that is already known as it is, including its held buttons.
    gamepads_.try_emplace(gamepad);
    if (currentGamepad_ < 0) currentGamepad_ = gamepad;
}

void InputDevices::RemoveGamepad(int gamepad) {
    gamepads_.erase(gamepad);
    // The map is ordered, so the fallback is the remaining pad with the lowest id.
    if (currentGamepad_ == gamepad) currentGamepad_ = gamepads_.empty() ? -1 : gamepads_.begin()->first;
}

void InputDevices::FingerDown(int slot, Vector2 position) {
    // Must be worked out before the slot is marked active, or the new finger would count itself
    // and never become primary.
    const bool alone =
        std::none_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.isActive; });
    Finger& f = fingers_[slot];
    f.isActive = true;
    f.screenPosition = position;
    f.delta = Vector2::zero();
    if (alone) primaryFinger_ = slot;
}

void InputDevices::FingerMove(int slot, Vector2 position) {
    Finger& f = fingers_[slot];
    // Measured from the last position, then added up: moves from 100 to 104 to 110 in one frame
    // leave a delta of 10.
    f.delta += position - f.screenPosition;
    f.screenPosition = position;
}

void InputDevices::FingerUp(int slot, Vector2 position) {
    // The lift may carry a new position, so the last stretch of movement is recorded before the
    // finger goes inactive.
    FingerMove(slot, position);
    fingers_[slot].isActive = false;
    if (primaryFinger_ == slot) primaryFinger_ = -1;
}

}  // namespace Engine
