#pragma once

namespace Keltra::Looks {

// What a figure is doing, as far as its limbs are concerned.
enum class PoseState { Idle, Walk, Run, Jump, Fall, Aim, Hide, Dead };
// The weapon held up while aiming: a pistol in the right hand, or a long gun held with both.
enum class AimKind { None, OneHand, TwoHand };

const char* PoseStateName(PoseState state);

// Joint pitches in degrees about each joint's sideways axis: 0 hangs straight down, positive swings
// forward. Knees and elbows are relative to the limb above them (negative knee = the shin folds back).
// `lean` tips the whole figure forward (negative: backwards, -90 lies on the back), `drop` lowers it
// (metres at the standard height).
struct JointPitches {
    float leftThigh = 0, rightThigh = 0;
    float leftKnee = 0, rightKnee = 0;
    float leftArm = 0, rightArm = 0;
    float leftElbow = 0, rightElbow = 0;
    float lean = 0, drop = 0;
};

// The gait: swing amplitude (degrees each way) and stride rate (cycles per second) at a ground speed in
// metres per second; both grow with speed up to a sprint.
float StrideAmplitude(float speed);
float StrideRate(float speed);
// Below this speed a figure stands.
constexpr float kStandSpeed = 0.1f;
// From here on the walk is a run.
constexpr float kRunSpeed = 4.0f;

// The locomotion state for a ground speed when nothing else (jump, aim, death...) holds.
PoseState LocomotionState(float speed);

// The pose of `state` at `speed` and gait `phase` (cycles, 0..1): the left leg leads at phase 0.25, the
// right at 0.75, each arm swinging against the leg on its side. With `aim` set the arms hold the weapon up
// over whatever the legs do, except when hiding or dead.
JointPitches EvaluatePose(PoseState state, float speed, float phase, AimKind aim);

}  // namespace Keltra::Looks
