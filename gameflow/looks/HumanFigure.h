#pragma once

#include <cstdint>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Rigidbody.h"
#include "gameflow/looks/FigureLook.h"
#include "gameflow/looks/FigurePose.h"

namespace Keltra::Looks {

// A person drawn as jointed parts (head, torso, pelvis, upper and lower arms and legs, hands, feet) on
// bones under `body`: "LeftShoulder" > "LeftElbow" > "LeftHand", "LeftHip" > "LeftKnee" > "LeftFoot" and the
// same on the right. Bones already there (an arm chain authored for the hand IK) are kept where they are;
// the rest are made. Each frame, within `viewDistance` of the main camera, the bones follow the animator:
// the gait from the locomotion speed ("Forward"/"Sprint" for the player, "Walk Speed" for passers-by,
// "Speed" for AI characters), the jump, hide and death states, a fall, and the weapon aim. Only child
// transforms nothing else reads move; the figure adds no collider or body.
class HumanFigure : public Engine::Behaviour {
public:
    // "Player", "Civilian", "Police" or "Enemy".
    std::string style = "Civilian";
    // Colours and height come from this seed; 0 takes the next of a shared sequence, so a crowd differs
    // person by person yet repeats run by run.
    int seed = 0;
    // Where the bones hang; without one, a child "Body" of this object (made if missing).
    Engine::Handle<Engine::Transform> body;
    // The animator read for the pose; without one, the animator on this object or on `body`.
    Engine::Handle<Engine::Animator> animator;
    // For AI characters, whose animator only says "Aiming": "OneHand" or "TwoHand".
    std::string aimWeapon = "TwoHand";
    float viewDistance = 90.0f;

    const char* TypeName() const override { return "HumanFigure"; }
    static void Reflect(Engine::Reflector<HumanFigure>& r);
    // After the game's own updates (the animator parameters are set by then), and before the late update
    // that applies the hand IK on top of the arm.
    int ExecutionOrder() const override { return 500; }

    void Awake() override;
    void Update() override;

    // The last pose's state and ground speed, and the joint pitches measured from the bones themselves.
    PoseState state() const { return state_; }
    float speed() const { return speed_; }
    const FigureLook& look() const { return look_; }
    float MeasuredPitch(const char* bone) const;
    Engine::Transform* bodyTransform() const { return body.Get(); }
    int rendererCount() const { return rendererCount_; }

    // Starts the shared seed sequence again (a fresh runtime repeats the same crowd).
    static void ResetForTesting();

private:
    enum Bone {
        LHip,
        LKnee,
        LFoot,
        RHip,
        RKnee,
        RFoot,
        LShoulder,
        LElbow,
        LHand,
        RShoulder,
        RElbow,
        RHand,
        kBones
    };
    void Build();
    void ReadAnimator(PoseState& state, float& speed, AimKind& aim) const;
    bool NearCamera() const;
    void Apply(const JointPitches& p);

    FigureLook look_;
    Engine::Handle<Engine::Transform> bones_[kBones];
    Engine::Handle<Engine::Rigidbody> rigidbody_;
    bool ownsBody_ = false;
    float height_ = 1.0f;
    Engine::Vector3 bodyRest_;
    PoseState state_ = PoseState::Idle;
    float speed_ = 0.0f;
    float phase_ = 0.0f;
    int rendererCount_ = 0;
    // Which of the animator parameters the controller has, looked up once.
    bool hasForward_ = false, hasSprint_ = false, hasWalkSpeed_ = false, hasSpeed_ = false;
    bool hasOneHand_ = false, hasTwoHand_ = false, hasAiming_ = false, hasDead_ = false;
    bool paramsRead_ = false;
};

}  // namespace Keltra::Looks
