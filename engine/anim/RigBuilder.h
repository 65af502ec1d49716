#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/TwoBoneIKConstraint.h"

namespace Engine {

// The character's IK rig: binds the constraints below it when built and solves them after the animator each
// frame. While disabled the bones keep whatever pose they have. Builds itself when enabled; Build() rebinds
// (after a constraint's target changed).
class RigBuilder : public Behaviour {
public:
    // Right after the animator.
    static constexpr int kExecutionOrder = Animator::kExecutionOrder + 1;

    const char* TypeName() const override { return "RigBuilder"; }
    int ExecutionOrder() const override { return kExecutionOrder; }

    void Build();
    int boundConstraintCount() const { return static_cast<int>(bound_.size()); }
    // Solves every bound constraint once, now.
    void Evaluate();

    void OnEnable() override { Build(); }
    void LateUpdate() override { Evaluate(); }

private:
    struct Binding {
        Handle<TwoBoneIKConstraint> constraint;
        Handle<Transform> root, mid, tip, target, hint;
        // The pose the solve starts from each frame, so a partial weight does not creep towards the target.
        Quaternion restRoot, restMid;
    };
    void Solve(Binding& b);
    std::vector<Binding> bound_;
};

}  // namespace Engine
