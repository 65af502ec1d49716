/*
 * Computes limb angles for a figure from its state, ground speed, gait phase and aim. The
 * functions keep nothing between calls: the caller advances the phase with StrideRate and hands it
 * to EvaluatePose, which takes either the cycle from Gait or a fixed pose and may then lay weapon
 * arms over it. Stride size, stride rate and locomotion state share one standing threshold, so
 * they stop together.
 */
#include "gameflow/looks/FigurePose.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace Keltra::Looks {

const char* PoseStateName(PoseState state) {
    switch (state) {
        case PoseState::Idle:
            return "idle";
        case PoseState::Walk:
            return "walk";
        case PoseState::Run:
            return "run";
        case PoseState::Jump:
            return "jump";
        case PoseState::Fall:
            return "fall";
        case PoseState::Aim:
            return "aim";
        case PoseState::Hide:
            return "hide";
        case PoseState::Dead:
            return "dead";
    }
    return "idle";
}

float StrideAmplitude(float speed) {
    if (speed < kStandSpeed) return 0.0f;
    // The swing starts near 11 degrees just above standing, is 22 at 1.5 m/s and meets its limit
    // of 62 at 6.5 m/s.
    return std::clamp(10.0f + 8.0f * speed, 0.0f, 62.0f);
}

float StrideRate(float speed) {
    if (speed < kStandSpeed) return 0.0f;
    // 1.5 m/s gives 1.27 cycles per second; the limit of 3.3 is met a little above 6.8 m/s.
    return std::clamp(0.7f + 0.38f * speed, 0.0f, 3.3f);
}

PoseState LocomotionState(float speed) {
    if (speed < kStandSpeed) return PoseState::Idle;
    return speed >= kRunSpeed ? PoseState::Run : PoseState::Walk;
}

namespace {

JointPitches Gait(float speed, float phase) {
    JointPitches p;
    const float amp = StrideAmplitude(speed);
    const float angle = phase * 2.0f * Engine::Mathf::PI;
    // At 1.5 m/s and phase 0.25 the sine is 1: thighs at 22 and -22, left arm at -15.4, right arm
    // at 15.4. With zero amplitude only the slight knee and elbow bends remain, which is the idle
    // pose.
    const float swing = std::sin(angle);
    p.leftThigh = amp * swing;
    p.rightThigh = -amp * swing;
    // Each knee folds while its leg swings through from behind, and straightens to land.
    p.leftKnee = -4.0f - 1.1f * amp * std::max(0.0f, std::cos(angle));
    p.rightKnee = -4.0f - 1.1f * amp * std::max(0.0f, -std::cos(angle));
    const float armAmp = amp * (speed >= kRunSpeed ? 0.9f : 0.7f);
    p.leftArm = -armAmp * swing;
    p.rightArm = armAmp * swing;
    // Walking bends the elbow with the stride, 16.8 degrees at 1.5 m/s; at run speed it switches
    // to 78 without a blend.
    const float elbow = 8.0f + (speed >= kRunSpeed ? 70.0f : 0.4f * amp);
    p.leftElbow = elbow;
    p.rightElbow = elbow;
    p.lean = speed >= kRunSpeed ? 8.0f : 0.0f;
    return p;
}

}  // namespace

JointPitches EvaluatePose(PoseState state, float speed, float phase, AimKind aim) {
    JointPitches p;
    switch (state) {
        case PoseState::Idle:
        case PoseState::Walk:
        case PoseState::Run:
        case PoseState::Aim:
            // Speed, not state, shapes the legs here, so a figure already marked Idle keeps
            // stepping while the caller's smoothed speed runs down.
            p = Gait(speed, phase);
            break;
        case PoseState::Jump:
            // Jump and Fall ignore speed and phase, and they break rather than return so that a
            // held weapon still shows.
            p.leftThigh = 50;
            p.rightThigh = 15;
            p.leftKnee = -75;
            p.rightKnee = -35;
            p.leftArm = 40;
            p.rightArm = 40;
            p.leftElbow = p.rightElbow = 35;
            break;
        case PoseState::Fall:
            p.leftThigh = 25;
            p.rightThigh = -10;
            p.leftKnee = -40;
            p.rightKnee = -20;
            p.leftArm = p.rightArm = 135;
            p.leftElbow = p.rightElbow = 20;
            break;
        case PoseState::Hide:
            // Crouched low with both hands over the head.
            p.leftThigh = p.rightThigh = 100;
            p.leftKnee = p.rightKnee = -125;
            p.leftArm = p.rightArm = 150;
            p.leftElbow = p.rightElbow = 110;
            p.lean = 25;
            p.drop = 0.42f;
            // Returning here keeps the aim below from pulling the hands off the head.
            return p;
        case PoseState::Dead:
            // Flat on the back, arms a little out from the sides.
            p.leftArm = p.rightArm = 12;
            p.leftElbow = p.rightElbow = 6;
            p.leftKnee = p.rightKnee = -3;
            p.lean = -90;
            p.drop = -0.12f;
            return p;
    }
    // Replaces the arms only. Elbow pitch adds to the arm above it: 72 and 22 put the right
    // forearm at 94 degrees, about level.
    if (aim == AimKind::OneHand) {
        p.rightArm = 88;
        p.rightElbow = 0;
        p.leftArm = 8;
        p.leftElbow = 15;
    } else if (aim == AimKind::TwoHand) {
        p.rightArm = 72;
        p.rightElbow = 22;
        p.leftArm = 78;
        p.leftElbow = 35;
    }
    return p;
}

}  // namespace Keltra::Looks
