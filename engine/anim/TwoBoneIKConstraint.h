#pragma once
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace Engine {

// A two-bone inverse-kinematics constraint (shoulder, elbow, hand): bends the chain so the tip reaches
// `target`. Solved by the RigBuilder above it, which binds the bones and the target when it builds; a new
// target takes effect at the next build, as with the character's rig.
class TwoBoneIKConstraint : public Behaviour {
public:
    const char* TypeName() const override { return "TwoBoneIKConstraint"; }
    static void Reflect(Reflector<TwoBoneIKConstraint>& r);

    float weight = 1;  // 0 leaves the chain in its rest pose, 1 reaches the target
    Handle<Transform> root;
    Handle<Transform> mid;
    Handle<Transform> tip;
    Handle<Transform> target;
    // Optional: the elbow bends towards it.
    Handle<Transform> hint;
};

}  // namespace Engine
