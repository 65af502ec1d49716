/*
 * Switches a group of actions on and off together and, while the map is on, evaluates them in the
 * order they were added.
 */
#include "engine/input/InputActionMap.h"

namespace Engine {

void InputActionMap::Enable() {
    if (enabled_) return;
    enabled_ = true;
    for (auto& a : actions_) a->OnMapEnabled();
}

void InputActionMap::Disable() {
    if (!enabled_) return;
    // Cleared first, so a canceled listener already sees the map as off and a running Evaluate
    // stops.
    enabled_ = false;
    for (auto& a : actions_) a->OnMapDisabled();
}

InputAction* InputActionMap::AddAction(std::string name, InputActionType type,
                                       std::vector<InputBinding> bindings) {
    if (FindAction(name)) return nullptr;
    // Held by unique_ptr, so pointers to actions stay valid when the vector grows.
    actions_.push_back(std::make_unique<InputAction>(this, std::move(name), type, std::move(bindings)));
    InputAction* action = actions_.back().get();
    // An action added to a running map has missed Enable and would otherwise stay Disabled.
    if (enabled_) action->OnMapEnabled();
    return action;
}

InputAction* InputActionMap::FindAction(const std::string& name) const {
    for (const auto& a : actions_)
        if (a->name() == name) return a.get();
    return nullptr;
}

void InputActionMap::Evaluate(const InputDevices& devices) {
    if (!enabled_) return;
    for (auto& a : actions_) {
        // A callback may switch the map off; the remaining actions are then already canceled.
        if (!enabled_) return;
        a->Evaluate(devices);
    }
}

}  // namespace Engine
