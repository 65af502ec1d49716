#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputAction.h"

namespace Engine {

class InputDevices;

// A named set of actions that is switched on and off as a whole.
class InputActionMap {
public:
    explicit InputActionMap(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    bool enabled() const { return enabled_; }
    void Enable();
    // Cancels every action in progress, then stops reading the controls.
    void Disable();

    InputAction* AddAction(std::string name, InputActionType type, std::vector<InputBinding> bindings);
    InputAction* FindAction(const std::string& name) const;
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }

    void Evaluate(const InputDevices& devices);

private:
    std::string name_;
    bool enabled_ = false;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

}  // namespace Engine
