/*
 * Turns device readings into Started, Performed and Canceled callbacks. Evaluate takes the
 * strongest reading among the bindings and the injected value, compares it with the stored value
 * or pressed state, and passes a change to Fire, which sets the phase and hands the event to the
 * listeners. An action starts Disabled and ignores Evaluate until OnMapEnabled has put it in
 * Waiting.
 */
#include "engine/input/InputAction.h"

#include "engine/input/InputActionMap.h"
#include "engine/input/InputDevices.h"

namespace Engine {

const char* InputActionPhaseName(InputActionPhase phase) {
    switch (phase) {
        case InputActionPhase::Disabled:
            return "Disabled";
        case InputActionPhase::Waiting:
            return "Waiting";
        case InputActionPhase::Started:
            return "Started";
        case InputActionPhase::Performed:
            return "Performed";
        case InputActionPhase::Canceled:
            return "Canceled";
    }
    return "?";
}

Vector2 InputBinding::Read(const InputDevices& devices) const {
    if (!composite) return control ? devices.ReadControl(*control) : Vector2::zero();
    auto part = [&](const InputControl& c) { return devices.ReadControl(c).magnitude(); };
    // Opposite parts cancel out, so up with down gives y = 0. Up with right gives (1, 1), which
    // normalises to about (0.71, 0.71), so a diagonal is no stronger than a single direction.
    const Vector2 v{part(right) - part(left), part(up) - part(down)};
    return v.normalized();
}

std::string InputBinding::Describe() const {
    if (!composite) return control ? control->Path() : "";
    return "2DVector(" + up.Path() + ", " + down.Path() + ", " + left.Path() + ", " + right.Path() + ")";
}

InputAction::InputAction(InputActionMap* map, std::string name, InputActionType type,
                         std::vector<InputBinding> bindings)
    : map_(map), name_(std::move(name)), type_(type), bindings_(std::move(bindings)) {}

bool InputAction::enabled() const {
    return map_ && map_->enabled();
}

void InputAction::Fire(InputActionPhase phase, Vector2 value) {
    phase_ = phase;
    pendingCallbacks_.push_back({this, phase, value});
    // phase_ has changed already, but inside a running callback the event is only queued; the
    // outer loop delivers it.
    if (firing_) return;
    firing_ = true;
    while (!pendingCallbacks_.empty()) {
        const CallbackContext context = pendingCallbacks_.front();
        pendingCallbacks_.pop_front();
        switch (context.phase) {
            case InputActionPhase::Started:
                started.Invoke(context);
                break;
            case InputActionPhase::Performed:
                performed.Invoke(context);
                break;
            case InputActionPhase::Canceled:
                canceled.Invoke(context);
                break;
            default:
                break;
        }
    }
    firing_ = false;
}

void InputAction::Evaluate(const InputDevices& devices) {
    if (phase_ == InputActionPhase::Disabled) return;
    // Of several actuated bindings the strongest wins; the injected value counts as one more binding.
    Vector2 strongest = injected_;
    for (const InputBinding& b : bindings_) {
        const Vector2 v = b.Read(devices);
        if (v.sqrMagnitude() > strongest.sqrMagnitude()) strongest = v;
    }

    if (type_ == InputActionType::Button) {
        const float actuation = strongest.magnitude();
        value_ = {actuation, 0.0f};
        // With thresholds 0.5 and 0.375, successive readings of 0.52, 0.45 and 0.37 press, hold
        // and release.
        if (!pressed_ && actuation >= kPressPoint) {
            pressed_ = true;
            Fire(InputActionPhase::Started, value_);
            // A started listener may have disabled the map; phase_ is then Disabled and Performed
            // must not follow.
            if (phase_ == InputActionPhase::Started) Fire(InputActionPhase::Performed, value_);
        } else if (pressed_ && actuation < kReleasePoint) {
            pressed_ = false;
            Fire(InputActionPhase::Canceled, value_);
            // The check keeps a Disabled phase set by a listener from being overwritten with
            // Waiting.
            if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
        }
        return;
    }

    // Exact comparison on purpose: every change of the value is reported.
    if (strongest.x == value_.x && strongest.y == value_.y) return;
    // Taken before value_ is overwritten. Going 0, 0.3, 0.6, 0 along x raises Started and
    // Performed, then Performed alone, then Canceled.
    const bool wasZero = value_.x == 0.0f && value_.y == 0.0f;
    value_ = strongest;
    if (strongest.x == 0.0f && strongest.y == 0.0f) {
        Fire(InputActionPhase::Canceled, Vector2::zero());
        if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
    } else if (wasZero) {
        Fire(InputActionPhase::Started, value_);
        if (phase_ == InputActionPhase::Started) Fire(InputActionPhase::Performed, value_);
    } else {
        Fire(InputActionPhase::Performed, value_);
    }
}

void InputAction::OnMapEnabled() {
    if (phase_ != InputActionPhase::Disabled) return;
    phase_ = InputActionPhase::Waiting;
    value_ = Vector2::zero();
    pressed_ = false;
}

void InputAction::OnMapDisabled() {
    // The state is cleared before Canceled fires, so a listener reading the action sees zero.
    // Disabled is set last because Fire leaves the phase at Canceled.
    const bool inProgress = IsInProgress();
    // Without this a scripted press would start again once the map is re-enabled.
    injected_ = Vector2::zero();
    value_ = Vector2::zero();
    pressed_ = false;
    if (inProgress) Fire(InputActionPhase::Canceled, Vector2::zero());
    phase_ = InputActionPhase::Disabled;
}

}  // namespace Engine
