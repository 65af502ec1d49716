#pragma once
#include "engine/anim/StateMachineBehaviour.h"

namespace Keltra::Props {

// Picks one of two idle animations each time a character's state machine starts, so a crowd standing about
// does not move in step: the animator's integer "Random Idle" becomes 0 or 1.
class RandomIdle : public Engine::StateMachineBehaviour {
public:
    static constexpr const char* kParameter = "Random Idle";

    void OnStateMachineEnter(Engine::Animator& animator, int layerIndex) override;
};

}  // namespace Keltra::Props
