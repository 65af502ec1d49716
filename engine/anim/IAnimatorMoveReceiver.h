#pragma once

namespace Engine {

class Animator;

// Takes over root motion: when a component on the animator's object or above it implements this, the animator
// hands it each frame's motion (Animator::deltaPosition) instead of moving its own transform. A character
// with a physics body moves the body here.
class IAnimatorMoveReceiver {
public:
    virtual ~IAnimatorMoveReceiver() = default;
    virtual void OnAnimatorMove(Animator& animator) = 0;
};

}  // namespace Engine
