/*
 * Builds a jointed person from coloured parts and poses it every frame from what its animator
 * reports. Awake settles the seed, the look, the body transform and the animator, then Build makes
 * the bones and parts, so those must be known first. Update skips distant figures, reads the
 * animator into a state, a speed and an aim, smooths the speed, advances the gait phase and passes
 * the evaluated pose to Apply, which writes the bone rotations. Figures without a seed share one
 * counter, and all figures share one cached camera position.
 */
#include "gameflow/looks/HumanFigure.h"

#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "gameflow/looks/LookParts.h"

namespace Keltra::Looks {

TOLVARAN_COMPONENT(HumanFigure, "HumanFigure");

namespace {

using Engine::Vector3;

// Used only by figures whose seed is 0. Each takes the next number as it wakes, so the order of
// waking decides who gets which look.
uint32_t nextSeed = 1;
TOLVARAN_STATIC_RESET(&HumanFigure::ResetForTesting);

const int kForward = Engine::Animator::StringToHash("Forward");
const int kSprint = Engine::Animator::StringToHash("Sprint");
const int kWalkSpeed = Engine::Animator::StringToHash("Walk Speed");
const int kSpeed = Engine::Animator::StringToHash("Speed");
const int kOneHand = Engine::Animator::StringToHash("OneHandWeapon");
const int kTwoHand = Engine::Animator::StringToHash("TwoHandWeapon");
const int kAiming = Engine::Animator::StringToHash("Aiming");
const int kDead = Engine::Animator::StringToHash("Dead");
// From here on the hashes name animator states, to be compared with the current state's short
// name; the ones above name parameters.
const int kJumpState = Engine::Animator::StringToHash("Jump");
const int kHideState = Engine::Animator::StringToHash("Hide");
const int kDeathStates[] = {
    Engine::Animator::StringToHash("Death_0"), Engine::Animator::StringToHash("Death_1"),
    Engine::Animator::StringToHash("Death_2"), Engine::Animator::StringToHash("Death_Explosion")};

// The player's ground speeds behind its 0..1 "Forward" and its sprint.
constexpr float kPlayerRunSpeed = 3.5f;
// Lies above kRunSpeed, while the full "Forward" speed of 3.5 lies below it, so the player walks
// until the sprint flag is set.
constexpr float kPlayerSprintSpeed = 6.5f;
// Faster than this downwards, off a jump, is a fall.
constexpr float kFallSpeed = 3.0f;
// How quickly the gait follows a change of speed (per second).
constexpr float kSpeedFollow = 8.0f;

// Must stay in the order of the Bone enum, which indexes it. Each right-hand bone sits three
// places after its left twin, and Build relies on that distance.
const char* const kBoneNames[] = {"LeftHip",   "LeftKnee",      "LeftFoot",     "RightHip",
                                  "RightKnee", "RightFoot",     "LeftShoulder", "LeftElbow",
                                  "LeftHand",  "RightShoulder", "RightElbow",   "RightHand"};

// False for a missing animator or one without a controller, so callers need no check of their own.
bool HasParam(const Engine::Animator* a, int hash) {
    const auto& controller = a ? a->runtimeAnimatorController() : nullptr;
    return controller && controller->FindParameter(hash) >= 0;
}

// The main camera's position, looked up once a frame for every figure.
bool MainCameraPosition(Vector3& out) {
    // Shared by all callers: the first call in a frame does the lookup and the rest reuse it, so a
    // camera moved later in that frame is seen on the next one.
    static int frame = -1;
    static bool found = false;
    static Vector3 position;
    if (frame != Engine::Time::frameCount()) {
        frame = Engine::Time::frameCount();
        Engine::Camera* camera = Engine::Camera::main();
        found = camera != nullptr;
        if (found) position = camera->transform()->position();
    }
    // Written even when there is no camera, in which case it holds an old or default position; the
    // return value must be checked first.
    out = position;
    return found;
}

// Turns a pitch, where positive swings forward, into the engine's opposite sense about the
// sideways axis. The whole local rotation is replaced, so any other turn on the bone is lost. An
// empty handle is skipped.
void SetPitch(const Engine::Handle<Engine::Transform>& bone, float pitch) {
    if (Engine::Transform* t = bone.Get()) t->SetLocalRotation(Engine::Quaternion::Euler(-pitch, 0, 0));
}

}  // namespace

// Affects only figures that wake afterwards; those already dressed keep their look.
void HumanFigure::ResetForTesting() {
    nextSeed = 1;
}

// Lists the authored settings only. The look, bones, gait and parameter flags are worked out again
// at run time.
void HumanFigure::Reflect(Engine::Reflector<HumanFigure>& r) {
    r.Field("style", &HumanFigure::style)
        .Field("seed", &HumanFigure::seed)
        .Field("body", &HumanFigure::body)
        .Field("animator", &HumanFigure::animator)
        .Field("aimWeapon", &HumanFigure::aimWeapon)
        .Field("viewDistance", &HumanFigure::viewDistance);
}

void HumanFigure::Awake() {
    // A fixed seed does not advance the shared counter, so giving one figure a seed moves later
    // unseeded figures one place up the sequence. A negative seed wraps to a large unsigned value
    // and works like any other.
    const uint32_t personSeed = seed != 0 ? static_cast<uint32_t>(seed) : nextSeed++;
    look_ = FigureLook::FromSeed(FigureStyleFromName(style), personSeed);
    height_ = look_.height;
    // A body assigned from outside leaves ownsBody_ false, and Apply then never moves it. A child
    // named "Body", found or made, counts as the figure's own.
    if (!body.Get()) {
        Engine::Transform* own = transform()->Find("Body");
        if (!own) {
            own = Engine::GameObject::Create("Body", transform())->transform();
            // Build gives the body's layer to every bone, so a newly made body has to take the
            // object's layer first.
            own->gameObject()->layer = gameObject()->layer;
        }
        body = own;
        ownsBody_ = true;
    }
    if (!animator.Get()) {
        // This object is tried before the body. If neither has an animator the handle stays empty
        // and the figure stands idle.
        Engine::Animator* a = GetComponent<Engine::Animator>();
        if (!a) a = body->gameObject()->GetComponent<Engine::Animator>();
        animator = a;
    }
    rigidbody_ = GetComponent<Engine::Rigidbody>();
    // Taken before any pose is applied, because Apply measures each drop from this position.
    bodyRest_ = body->localPosition();
    // Comes last since it reads the look, the height and the body set above. It adds to the
    // renderer count without clearing it, so it should run once per figure.
    Build();
}

// Creates the bones from parent to child, as each position is relative to the bone above, and
// hangs the coloured parts on them. Lengths along the body scale with the height, while widths,
// head and shoes keep fixed sizes, so a tall figure is longer but not broader.
void HumanFigure::Build() {
    Engine::Transform* root = body.Get();
    const float h = height_;
    const int layer = root->gameObject()->layer;
    // An arm chain authored beforehand sets the shoulder width and arm lengths; the right side mirrors it.
    Vector3 shoulder{-0.24f * h, 1.40f * h, 0};
    float upperArm = 0.30f * h, forearm = 0.28f * h;
    // Only the left arm is examined. A missing elbow or hand leaves the default length for that
    // part, and authored lengths are used as they are, without the height factor.
    if (Engine::Transform* authored = root->Find("LeftShoulder")) {
        shoulder = authored->localPosition();
        if (Engine::Transform* elbow = authored->Find("LeftElbow")) {
            upperArm = elbow->localPosition().magnitude();
            if (Engine::Transform* hand = elbow->Find("LeftHand"))
                forearm = hand->localPosition().magnitude();
        }
    }
    // At height 1 the hip is at 0.94 and the leg is 0.88 long, which leaves the ankle 0.06 above
    // the body's origin.
    const float hipY = 0.94f * h, thigh = 0.44f * h, shin = 0.44f * h;
    const float side[2] = {-1.0f, 1.0f};
    for (int s = 0; s < 2; ++s) {
        // 0 for the left side and 3 for the right, so LHip + o is LHip and then RHip.
        const int o = s * 3;
        Engine::Transform* hip = Parts::Bone(root, kBoneNames[LHip + o], {0.10f * side[s], hipY, 0}, layer);
        Engine::Transform* knee = Parts::Bone(hip, kBoneNames[LKnee + o], {0, -thigh, 0}, layer);
        Engine::Transform* foot = Parts::Bone(knee, kBoneNames[LFoot + o], {0, -shin, 0}, layer);
        bones_[LHip + o] = hip;
        bones_[LKnee + o] = knee;
        bones_[LFoot + o] = foot;
        // Taking the absolute value first lets the side alone choose the sign: an authored x of
        // -0.24 gives -0.24 on the left and 0.24 on the right.
        Engine::Transform* sh = Parts::Bone(root, kBoneNames[LShoulder + o],
                                            {std::fabs(shoulder.x) * side[s], shoulder.y, shoulder.z}, layer);
        Engine::Transform* elbow = Parts::Bone(sh, kBoneNames[LElbow + o], {0, -upperArm, 0}, layer);
        Engine::Transform* hand = Parts::Bone(elbow, kBoneNames[LHand + o], {0, -forearm, 0}, layer);
        bones_[LShoulder + o] = sh;
        bones_[LElbow + o] = elbow;
        bones_[LHand + o] = hand;

        // Decides the forearm colour: a figure with a cap or in the Enemy style wears its shirt
        // down to the wrist, the others show skin.
        const bool sleeves = look_.cap || FigureStyleFromName(style) == FigureStyle::Enemy;
        rendererCount_ += Parts::Solid(hip, "Thigh", Parts::Shape::Limb, {0, -thigh * 0.5f, 0},
                                       {0.15f, thigh * 0.55f, 0.16f}, look_.trousers);
        rendererCount_ += Parts::Solid(knee, "Shin", Parts::Shape::Limb, {0, -shin * 0.5f, 0},
                                       {0.12f, shin * 0.55f, 0.13f}, look_.trousers);
        rendererCount_ += Parts::Solid(foot, "Shoe", Parts::Shape::Box, {0, -0.03f, 0.05f},
                                       {0.1f, 0.07f, 0.25f}, look_.shoes);
        rendererCount_ += Parts::Solid(sh, "UpperArm", Parts::Shape::Limb, {0, -upperArm * 0.5f, 0},
                                       {0.11f, upperArm * 0.56f, 0.11f}, look_.shirt);
        rendererCount_ += Parts::Solid(elbow, "Forearm", Parts::Shape::Limb, {0, -forearm * 0.5f, 0},
                                       {0.09f, forearm * 0.56f, 0.09f}, sleeves ? look_.shirt : look_.skin);
        rendererCount_ +=
            Parts::Solid(hand, "Palm", Parts::Shape::Box, {0, -0.05f, 0}, {0.07f, 0.1f, 0.05f}, look_.skin);
    }
    // Measured from the shoulder, so an authored shoulder height carries the torso, neck and head
    // with it. At height 1 the default is 1.40 + 0.06 = 1.46.
    const float neckY = shoulder.y + 0.06f * h;
    // The shirt hangs over the belt: the pelvis sits inside the torso's lower edge and shows below it.
    rendererCount_ += Parts::Solid(root, "Pelvis", Parts::Shape::Box, {0, hipY + 0.02f * h, 0},
                                   {0.30f, 0.15f * h, 0.18f}, look_.trousers);
    // Centred between hip and neck: at height 1 that is 1.20, with a vertical size of 0.50.
    rendererCount_ += Parts::Solid(root, "Torso", Parts::Shape::Torso, {0, (hipY + neckY) * 0.5f, 0},
                                   {1.0f, neckY - hipY - 0.02f * h, 1.0f}, look_.shirt);
    rendererCount_ += Parts::Solid(root, "Neck", Parts::Shape::Limb, {0, neckY + 0.02f, 0},
                                   {0.09f, 0.05f, 0.09f}, look_.skin);
    // The hair and cap are placed from this height too, so they follow the head if it moves.
    const float headY = neckY + 0.15f;
    rendererCount_ +=
        Parts::Solid(root, "Head", Parts::Shape::Ball, {0, headY, 0.01f}, {0.2f, 0.24f, 0.22f}, look_.skin);
    rendererCount_ += Parts::Solid(root, "Hair", Parts::Shape::Ball, {0, headY + 0.05f, -0.015f},
                                   {0.215f, 0.16f, 0.23f}, look_.hair);
    if (look_.cap) {
        rendererCount_ += Parts::Solid(root, "Cap", Parts::Shape::Disc, {0, headY + 0.09f, -0.005f},
                                       {0.235f, 0.035f, 0.245f}, look_.capColor);
        rendererCount_ += Parts::Solid(root, "CapBrim", Parts::Shape::Box, {0, headY + 0.065f, 0.13f},
                                       {0.2f, 0.02f, 0.1f}, look_.capColor);
    }
}

bool HumanFigure::NearCamera() const {
    Vector3 eye;
    // With no main camera there is no distance to judge by, so the figure keeps animating.
    if (!MainCameraPosition(eye)) return true;
    // Comparing squares avoids a square root; the default of 90 m becomes 8100.
    return (transform()->position() - eye).sqrMagnitude() <= viewDistance * viewDistance;
}

// Reduces the animator to one state, a target speed and an aim. The checks run in order of
// priority, and the first match wins: dead, hide, jump, fall, then aim or locomotion. The outputs
// are filled with idle values first, so a missing or uninitialised animator still gives a usable
// answer.
void HumanFigure::ReadAnimator(PoseState& state, float& speed, AimKind& aim) const {
    state = PoseState::Idle;
    speed = 0.0f;
    aim = AimKind::None;
    const Engine::Animator* a = animator.Get();
    if (!a || !a->isInitialized()) return;
    // The first speed parameter present is used and the others are ignored. A "Forward" of 0.5
    // means 1.75 m/s, but the sprint flag sets 6.5 whatever "Forward" says.
    if (hasForward_) {
        speed = a->GetFloat(kForward) * kPlayerRunSpeed;
        if (hasSprint_ && a->GetBool(kSprint)) speed = kPlayerSprintSpeed;
    } else if (hasWalkSpeed_) {
        speed = a->GetFloat(kWalkSpeed);
    } else if (hasSpeed_) {
        speed = a->GetFloat(kSpeed);
    }
    // Moving backwards gives a negative value; the gait uses its size only.
    speed = std::fabs(speed);
    if (hasOneHand_ && a->GetBool(kOneHand)) aim = AimKind::OneHand;
    if (hasTwoHand_ && a->GetBool(kTwoHand)) aim = AimKind::TwoHand;
    // Later lines win, so "Aiming" overrides both weapon flags. Any aimWeapon text other than
    // "OneHand" counts as two-handed.
    if (hasAiming_ && a->GetBool(kAiming)) aim = aimWeapon == "OneHand" ? AimKind::OneHand : AimKind::TwoHand;

    const Engine::AnimatorStateInfo current = a->GetCurrentAnimatorStateInfo(0);
    bool dead = hasDead_ && a->GetBool(kDead);
    // Either sign is enough: a controller without the "Dead" parameter is still recognised by its
    // death state on layer 0.
    for (int death : kDeathStates) dead = dead || current.shortNameHash == death;
    if (dead) {
        state = PoseState::Dead;
        return;
    }
    if (current.shortNameHash == kHideState) {
        state = PoseState::Hide;
        return;
    }
    if (current.shortNameHash == kJumpState) {
        state = PoseState::Jump;
        return;
    }
    const Engine::Rigidbody* rb = rigidbody_.Get();
    // Velocity is consulted only for a body that physics moves. Falling at 3.1 m/s counts, at
    // exactly 3 it does not, and the Jump state above takes precedence.
    if (rb && !rb->isKinematic() && rb->velocity().y < -kFallSpeed) {
        state = PoseState::Fall;
        return;
    }
    // Aim hides whether the figure is walking or running, but the legs still move, as EvaluatePose
    // takes the gait from the speed.
    state = aim != AimKind::None ? PoseState::Aim : LocomotionState(speed);
}

void HumanFigure::Update() {
    // Out of range the figure freezes: pose, speed and phase stay as they were and carry on from
    // there when it comes near again.
    if (!body.Get() || !NearCamera()) return;
    // Waits until the animator is initialised, which need not be so in Awake. The flags are read
    // once, so a controller swapped in later is not examined.
    if (!paramsRead_ && animator.Get() && animator->isInitialized()) {
        const Engine::Animator* a = animator.Get();
        hasForward_ = HasParam(a, kForward);
        hasSprint_ = HasParam(a, kSprint);
        hasWalkSpeed_ = HasParam(a, kWalkSpeed);
        hasSpeed_ = HasParam(a, kSpeed);
        hasOneHand_ = HasParam(a, kOneHand);
        hasTwoHand_ = HasParam(a, kTwoHand);
        hasAiming_ = HasParam(a, kAiming);
        hasDead_ = HasParam(a, kDead);
        paramsRead_ = true;
    }
    PoseState state;
    float target;
    AimKind aim;
    ReadAnimator(state, target, aim);
    const float dt = Engine::Time::deltaTime();
    // Closes part of the gap each frame: at 60 frames per second about 13 percent, so 0 to 3.5
    // starts with a step of 0.47. The cap at 1 stops a frame longer than 0.125 s from overshooting
    // the target.
    speed_ += (target - speed_) * Engine::Mathf::Min(1.0f, dt * kSpeedFollow);
    // Closing a fraction of the gap never quite reaches zero, so the last remnant is dropped once
    // the figure has stopped.
    if (speed_ < 0.01f) speed_ = target;
    // Comes from the target speed, so it can change to Run or Idle before the smoothed legs have
    // caught up.
    state_ = state;
    // Adding up small steps keeps the legs continuous when the rate changes. Only the fraction is
    // kept, so 1.01 becomes 0.01, and a standing figure holds its phase.
    phase_ += StrideRate(speed_) * dt;
    phase_ -= std::floor(phase_);
    Apply(EvaluatePose(state_, speed_, phase_, aim));
}

// Writes one pose to the bones. The hand bones are not touched, and bones that no longer exist are
// skipped by SetPitch.
void HumanFigure::Apply(const JointPitches& p) {
    SetPitch(bones_[LHip], p.leftThigh);
    SetPitch(bones_[RHip], p.rightThigh);
    SetPitch(bones_[LKnee], p.leftKnee);
    SetPitch(bones_[RKnee], p.rightKnee);
    // The feet stay level with the ground whatever the leg does.
    SetPitch(bones_[LFoot], -(p.leftThigh + p.leftKnee));
    // Pitches add up down the leg, so the foot takes the negative of their sum: thigh 22 and knee
    // -4 give -18, and the total is 0.
    SetPitch(bones_[RFoot], -(p.rightThigh + p.rightKnee));
    SetPitch(bones_[LShoulder], p.leftArm);
    SetPitch(bones_[RShoulder], p.rightArm);
    SetPitch(bones_[LElbow], p.leftElbow);
    SetPitch(bones_[RElbow], p.rightElbow);
    // Only a body of the figure's own tips over or crouches: an authored one belongs to its character.
    if (ownsBody_) {
        Engine::Transform* b = body.Get();
        b->SetLocalRotation(Engine::Quaternion::Euler(-p.lean, 0, 0));
        // Set from the rest position rather than the current one, so drops do not build up over
        // frames. Hiding lowers a figure of height 1 by 0.42 m, and a drop of 0 puts it back.
        b->SetLocalPosition(bodyRest_ + Vector3{0, -p.drop * height_, 0});
    }
}

// Reads the angle back from the bone's actual local rotation, so it includes anything that turned
// the bone after Apply. An unknown name or a missing bone gives 0, the same as a limb hanging
// straight.
float HumanFigure::MeasuredPitch(const char* bone) const {
    for (int i = 0; i < kBones; ++i) {
        if (std::strcmp(kBoneNames[i], bone) != 0) continue;
        const Engine::Transform* t = bones_[i].Get();
        if (!t) return 0.0f;
        const Vector3 d = t->localRotation() * Vector3::down();
        // A limb pointing down gives 0, and one pointing straight forward gives 90, matching the
        // sign used by SetPitch.
        return std::atan2(d.z, -d.y) * Engine::Mathf::Rad2Deg;
    }
    return 0.0f;
}

}  // namespace Keltra::Looks
