#pragma once
#include <functional>
#include <memory>
#include <string>

namespace Engine {

class Animator;

// Script attached to a layer's state machine in the controller data (by registered name). Each animator gets
// its own instance per layer.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    // The layer's state machine starts (the animator starts or is reset to its default states).
    virtual void OnStateMachineEnter(Animator& animator, int layerIndex) {}

    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
    static bool Register(const std::string& name, Factory factory);
    // Null when no behaviour of that name is registered.
    static std::unique_ptr<StateMachineBehaviour> Create(const std::string& name);
};

}  // namespace Engine

// Registers a state-machine behaviour type under a data name, from its .cpp file.
#define TOLVARAN_STATE_MACHINE_BEHAVIOUR(Type, Name)                        \
    static const bool tolvaranBehaviourRegistered_##Type [[maybe_unused]] = \
        ::Engine::StateMachineBehaviour::Register(                          \
            Name, [] { return std::unique_ptr<::Engine::StateMachineBehaviour>(new Type()); })
