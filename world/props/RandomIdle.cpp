/*
 * Writes a random integer to the animator on state machine entry; the upper bound 2 is excluded.
 */
#include "world/props/RandomIdle.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"

namespace Keltra::Props {

TOLVARAN_STATE_MACHINE_BEHAVIOUR(RandomIdle, "RandomIdle");

void RandomIdle::OnStateMachineEnter(Engine::Animator& animator, int) {
    animator.SetInteger(kParameter, Engine::Random::Range(0, 2));
}

}  // namespace Keltra::Props
