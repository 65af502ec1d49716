#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

enum class InputDeviceKind : uint8_t { Keyboard, Mouse, Gamepad, Touchscreen };

// Controls of the gamepad device, named by position so any controller layout reads the same.
enum class GamepadControl : uint8_t {
    ButtonSouth,
    ButtonEast,
    ButtonWest,
    ButtonNorth,
    LeftShoulder,
    RightShoulder,
    LeftStickPress,
    RightStickPress,
    Start,
    Select,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftTrigger,
    RightTrigger,
    LeftStick,
    RightStick,
    Count
};
// Digital gamepad buttons come before the triggers in GamepadControl.
constexpr int kGamepadButtonCount = static_cast<int>(GamepadControl::LeftTrigger);

enum class MouseControl : uint8_t { Delta, LeftButton, RightButton, MiddleButton };
enum class TouchscreenControl : uint8_t { Delta };

// One readable control of one device, written in data as "device/control": "keyboard/w", "gamepad/leftStick",
// "mouse/delta", "touchscreen/delta". Keyboard codes are SDL scancodes.
struct InputControl {
    InputDeviceKind device = InputDeviceKind::Keyboard;
    int code = 0;

    bool operator==(const InputControl&) const = default;

    static std::optional<InputControl> Parse(std::string_view path);
    std::string Path() const;
    static InputControl Key(int scancode) { return {InputDeviceKind::Keyboard, scancode}; }
    static InputControl Gamepad(GamepadControl c) { return {InputDeviceKind::Gamepad, static_cast<int>(c)}; }
    static InputControl Mouse(MouseControl c) { return {InputDeviceKind::Mouse, static_cast<int>(c)}; }
    static InputControl Touchscreen(TouchscreenControl c) {
        return {InputDeviceKind::Touchscreen, static_cast<int>(c)};
    }
};

}  // namespace Engine
