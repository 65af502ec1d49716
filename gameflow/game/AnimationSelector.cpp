/*
 * Looks up the Animator on its own object at Start and plays the named state; without an animator
 * or a name nothing plays.
 */
#include "gameflow/game/AnimationSelector.h"

#include "engine/data/ComponentRegistry.h"

namespace WeaponSetScene {

TOLVARAN_COMPONENT(AnimationSelector, "AnimationSelector");

void AnimationSelector::Start() {
    animator = GetComponent<Engine::Animator>();
    if (Engine::Animator* a = animator.Get(); a && !animationName.empty()) a->Play(animationName);
}

}  // namespace WeaponSetScene
