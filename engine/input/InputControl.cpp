/*
 * Translates between control paths such as "keyboard/space" and the pair of device kind and
 * numeric code held in an InputControl. Each device has a table of names and codes; Parse searches
 * it by name, Path by code. Both directions share the tables, so a new row takes effect for
 * reading and writing paths at once.
 */
#include "engine/input/InputControl.h"

#include <SDL2/SDL_scancode.h>

#include <array>
#include <utility>
#include <vector>

namespace Engine {

namespace {

// What the code means depends on the device: an SDL scancode for the keyboard, an enum value for
// the others. It can only be interpreted together with its InputDeviceKind.
struct Named {
    std::string name;
    int code;
};

// Scancodes stand for key positions, not printed letters, so "keyboard/w" is the same physical key
// whatever the layout. The list is built on the first call and kept, so the returned reference
// stays valid.
const std::vector<Named>& KeyNames() {
    static const std::vector<Named> names = [] {
        std::vector<Named> n;
        // SDL numbers A to Z without gaps, so i = 2 gives "c" and SDL_SCANCODE_C.
        for (int i = 0; i < 26; ++i)
            n.push_back({std::string(1, static_cast<char>('a' + i)), SDL_SCANCODE_A + i});
        // SDL orders the digit row 1..9 then 0.
        for (int i = 1; i <= 9; ++i) n.push_back({std::to_string(i), SDL_SCANCODE_1 + i - 1});
        n.push_back({"0", SDL_SCANCODE_0});
        // F1 to F12 are consecutive too: i = 12 gives "f12" and SDL_SCANCODE_F1 + 11.
        for (int i = 1; i <= 12; ++i) n.push_back({"f" + std::to_string(i), SDL_SCANCODE_F1 + i - 1});
        const std::pair<const char*, int> rest[] = {
            {"space", SDL_SCANCODE_SPACE},         {"enter", SDL_SCANCODE_RETURN},
            {"escape", SDL_SCANCODE_ESCAPE},       {"tab", SDL_SCANCODE_TAB},
            {"backspace", SDL_SCANCODE_BACKSPACE}, {"backquote", SDL_SCANCODE_GRAVE},
            {"minus", SDL_SCANCODE_MINUS},         {"equals", SDL_SCANCODE_EQUALS},
            {"comma", SDL_SCANCODE_COMMA},         {"period", SDL_SCANCODE_PERIOD},
            {"slash", SDL_SCANCODE_SLASH},         {"semicolon", SDL_SCANCODE_SEMICOLON},
            {"leftShift", SDL_SCANCODE_LSHIFT},    {"rightShift", SDL_SCANCODE_RSHIFT},
            {"leftCtrl", SDL_SCANCODE_LCTRL},      {"rightCtrl", SDL_SCANCODE_RCTRL},
            {"leftAlt", SDL_SCANCODE_LALT},        {"rightAlt", SDL_SCANCODE_RALT},
            {"upArrow", SDL_SCANCODE_UP},          {"downArrow", SDL_SCANCODE_DOWN},
            {"leftArrow", SDL_SCANCODE_LEFT},      {"rightArrow", SDL_SCANCODE_RIGHT},
        };
        for (const auto& [name, code] : rest) n.push_back({name, code});
        return n;
    }();
    return names;
}

const std::vector<Named>& GamepadNames() {
    static const std::vector<Named> names = {
        {"buttonSouth", static_cast<int>(GamepadControl::ButtonSouth)},
        {"buttonEast", static_cast<int>(GamepadControl::ButtonEast)},
        {"buttonWest", static_cast<int>(GamepadControl::ButtonWest)},
        {"buttonNorth", static_cast<int>(GamepadControl::ButtonNorth)},
        {"leftShoulder", static_cast<int>(GamepadControl::LeftShoulder)},
        {"rightShoulder", static_cast<int>(GamepadControl::RightShoulder)},
        {"leftStickPress", static_cast<int>(GamepadControl::LeftStickPress)},
        {"rightStickPress", static_cast<int>(GamepadControl::RightStickPress)},
        {"start", static_cast<int>(GamepadControl::Start)},
        {"select", static_cast<int>(GamepadControl::Select)},
        {"dpadUp", static_cast<int>(GamepadControl::DpadUp)},
        {"dpadDown", static_cast<int>(GamepadControl::DpadDown)},
        {"dpadLeft", static_cast<int>(GamepadControl::DpadLeft)},
        {"dpadRight", static_cast<int>(GamepadControl::DpadRight)},
        {"leftTrigger", static_cast<int>(GamepadControl::LeftTrigger)},
        {"rightTrigger", static_cast<int>(GamepadControl::RightTrigger)},
        {"leftStick", static_cast<int>(GamepadControl::LeftStick)},
        {"rightStick", static_cast<int>(GamepadControl::RightStick)},
    };
    return names;
}

const std::vector<Named>& MouseNames() {
    static const std::vector<Named> names = {
        {"delta", static_cast<int>(MouseControl::Delta)},
        {"leftButton", static_cast<int>(MouseControl::LeftButton)},
        {"rightButton", static_cast<int>(MouseControl::RightButton)},
        {"middleButton", static_cast<int>(MouseControl::MiddleButton)},
    };
    return names;
}

const std::vector<Named>& TouchscreenNames() {
    // "delta" also names a mouse control; the two don't clash because a lookup picks the device
    // first.
    static const std::vector<Named> names = {{"delta", static_cast<int>(TouchscreenControl::Delta)}};
    return names;
}

struct Device {
    const char* name;
    InputDeviceKind kind;
    // A function rather than the list itself, so kDevices can be constexpr while the vectors are
    // filled on first use.
    const std::vector<Named>& (*controls)();
};

// The size has to match the rows; an entry left over would hold null pointers that the searches
// below use.
constexpr std::array<Device, 4> kDevices = {{
    {"keyboard", InputDeviceKind::Keyboard, &KeyNames},
    {"mouse", InputDeviceKind::Mouse, &MouseNames},
    {"gamepad", InputDeviceKind::Gamepad, &GamepadNames},
    {"touchscreen", InputDeviceKind::Touchscreen, &TouchscreenNames},
}};

}  // namespace

std::optional<InputControl> InputControl::Parse(std::string_view path) {
    // The first slash splits, so "gamepad/leftStick" becomes "gamepad" and "leftStick". Both
    // halves must match a table name exactly, including case.
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view device = path.substr(0, slash);
    const std::string_view control = path.substr(slash + 1);
    for (const Device& d : kDevices) {
        if (device != d.name) continue;
        for (const Named& n : d.controls())
            if (control == n.name) return InputControl{d.kind, n.code};
        // Device names are unique in kDevices, so no later row could match.
        return std::nullopt;
    }
    return std::nullopt;
}

std::string InputControl::Path() const {
    for (const Device& d : kDevices) {
        if (d.kind != device) continue;
        for (const Named& n : d.controls())
            if (n.code == code) return std::string(d.name) + "/" + n.name;
        // A code with no name still gives readable text, such as "keyboard/#400", but Parse does
        // not accept that form.
        return std::string(d.name) + "/#" + std::to_string(code);
    }
    return "?";
}

}  // namespace Engine
