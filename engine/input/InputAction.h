#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/input/InputControl.h"
#include "engine/math/Vector2.h"

namespace Engine {

class InputActionMap;
class InputDevices;

enum class InputActionType { Button, Value };

// Disabled while its map is off, Waiting while idle, Performed while held (button) or away from zero (value).
// Started is the moment of leaving Waiting; Canceled the moment of returning to it.
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

const char* InputActionPhaseName(InputActionPhase phase);

// A control or a 2D composite of four buttons (up, down, left, right) bound to an action.
struct InputBinding {
    std::optional<InputControl> control;
    bool composite = false;
    InputControl up, down, left, right;

    // The binding's current value; a button reads as (actuation, 0), a composite as a normalised direction.
    Vector2 Read(const InputDevices& devices) const;
    std::string Describe() const;
};

class InputAction {
public:
    // What a callback receives: the phase it reports and the action's value at that moment.
    struct CallbackContext {
        InputAction* action = nullptr;
        InputActionPhase phase = InputActionPhase::Waiting;
        Vector2 value;

        bool started() const { return phase == InputActionPhase::Started; }
        bool performed() const { return phase == InputActionPhase::Performed; }
        bool canceled() const { return phase == InputActionPhase::Canceled; }
        // Vector2, float (actuation or magnitude) or bool (held past the press point).
        template <class T>
        T ReadValue() const {
            return ConvertValue<T>(value);
        }
        bool ReadValueAsButton() const { return ReadValue<bool>(); }
    };

    // A button is pressed at this actuation and released below the lower one, so a noisy trigger cannot
    // chatter.
    static constexpr float kPressPoint = 0.5f;
    static constexpr float kReleasePoint = 0.375f;

    InputAction(InputActionMap* map, std::string name, InputActionType type,
                std::vector<InputBinding> bindings);

    const std::string& name() const { return name_; }
    InputActionType type() const { return type_; }
    InputActionMap* actionMap() const { return map_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    bool enabled() const;
    InputActionPhase phase() const { return phase_; }
    // Pressed button, or a value away from zero.
    bool IsInProgress() const {
        return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
    }

    template <class T>
    T ReadValue() const {
        return ConvertValue<T>(value_);
    }

    Signal<const CallbackContext&> started;
    Signal<const CallbackContext&> performed;
    Signal<const CallbackContext&> canceled;

    // Injection for tests and scripts: a virtual control bound to this action, held until changed.
    void SetInjectedValue(Vector2 value) { injected_ = value; }
    Vector2 injectedValue() const { return injected_; }

    // Reads the bound controls and raises the callbacks the change calls for.
    void Evaluate(const InputDevices& devices);
    // The map turned on or off; turning off cancels an action in progress.
    void OnMapEnabled();
    void OnMapDisabled();

private:
    template <class T>
    static T ConvertValue(Vector2 v);
    void Fire(InputActionPhase phase, Vector2 value);

    InputActionMap* map_;
    std::string name_;
    InputActionType type_;
    std::vector<InputBinding> bindings_;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    Vector2 value_;
    Vector2 injected_;
    bool pressed_ = false;
    // A listener may change the action from inside a callback (disable its map); the callbacks that causes
    // wait until every listener has heard the current one, so all listeners hear the phases in the same
    // order.
    bool firing_ = false;
    std::deque<CallbackContext> pendingCallbacks_;
};

template <>
inline Vector2 InputAction::ConvertValue<Vector2>(Vector2 v) {
    return v;
}
template <>
inline float InputAction::ConvertValue<float>(Vector2 v) {
    return v.magnitude();
}
template <>
inline bool InputAction::ConvertValue<bool>(Vector2 v) {
    return v.magnitude() >= kPressPoint;
}

}  // namespace Engine
