/*
 * Bends two-bone chains so that their tips reach a target. Build records each constraint's bones
 * and their local rotations as the rest pose; Evaluate then solves the bindings in the order they
 * were found. Each active solve starts again from that recorded pose, so results do not build up
 * from frame to frame.
 */
#include "engine/anim/RigBuilder.h"

#include <cmath>

#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"

namespace Engine {

TOLVARAN_COMPONENT(RigBuilder, "RigBuilder");

void RigBuilder::Build() {
    // Put the bones back first, so a rebuild keeps the original rest pose rather than the last solved one.
    for (auto& b : bound_) {
        if (Transform* r = b.root.Get()) r->SetLocalRotation(b.restRoot);
        if (Transform* m = b.mid.Get()) m->SetLocalRotation(b.restMid);
    }
    bound_.clear();
    // Bindings with missing bones are kept and counted too; Solve skips them.
    for (TwoBoneIKConstraint* c : GetComponentsInChildren<TwoBoneIKConstraint>()) {
        Binding b;
        b.constraint.Reset(c);
        b.root = c->root;
        b.mid = c->mid;
        b.tip = c->tip;
        b.target = c->target;
        b.hint = c->hint;
        if (Transform* r = b.root.Get()) b.restRoot = r->localRotation();
        if (Transform* m = b.mid.Get()) b.restMid = m->localRotation();
        bound_.push_back(b);
    }
}

void RigBuilder::Evaluate() {
    for (auto& b : bound_) Solve(b);
}

namespace {
float AngleBetween(Vector3 u, Vector3 v) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, so
    // it is clamped.
    return std::acos(Mathf::Clamp(Vector3::Dot(u.normalized(), v.normalized()), -1.0f, 1.0f));
}
// Some axis at right angles to `v`, for chains that lie straight.
Vector3 Perpendicular(Vector3 v) {
    Vector3 axis = Vector3::Cross(v, Vector3::up());
    // The cross product vanishes when `v` is parallel to up, and the right axis then serves
    // instead.
    if (axis.sqrMagnitude() < 1e-10f) axis = Vector3::Cross(v, Vector3::right());
    return axis.normalized();
}
}  // namespace

void RigBuilder::Solve(Binding& b) {
    TwoBoneIKConstraint* c = b.constraint.Get();
    Transform* root = b.root.Get();
    Transform* mid = b.mid.Get();
    Transform* tip = b.tip.Get();
    Transform* target = b.target.Get();
    // Leaving here keeps the bones as they are, whereas a weight of 0 below leaves them in the
    // rest pose.
    if (!c || !c->isActiveAndEnabled() || !root || !mid || !tip || !target) return;

    root->SetLocalRotation(b.restRoot);
    mid->SetLocalRotation(b.restMid);
    const float weight = Mathf::Clamp01(c->weight);
    if (weight <= 0) return;

    const Vector3 a = root->position();
    const Vector3 m = mid->position();
    const Vector3 t = tip->position();
    const Vector3 goal = target->position();
    const float upper = (m - a).magnitude();
    const float lower = (t - m).magnitude();
    if (upper < 1e-6f || lower < 1e-6f) return;
    // Never quite straight, so the bend keeps a defined direction.
    const float eps = 1e-4f * (upper + lower);
    // With two bones of 0.5, eps is 0.0001 and reach stays within 0.0001 to 0.9999, so a target 3
    // units away gives 0.9999. The lower bound also keeps the division by reach below valid.
    const float reach = Mathf::Clamp((goal - a).magnitude(), eps, upper + lower - eps);

    const float tipAngle0 = AngleBetween(t - a, m - a);
    const float elbowAngle0 = AngleBetween(a - m, t - m);
    const float aimAngle0 = AngleBetween(t - a, goal - a);
    // Law of cosines for a triangle with sides upper, lower and reach. For 3, 4 and 5 the root
    // angle is acos(0.6), about 53 degrees, and the elbow angle is 90. The clamp covers targets
    // too close for bones of unequal length.
    const float tipAngle1 = std::acos(
        Mathf::Clamp((lower * lower - upper * upper - reach * reach) / (-2 * upper * reach), -1.0f, 1.0f));
    const float elbowAngle1 = std::acos(
        Mathf::Clamp((reach * reach - upper * upper - lower * lower) / (-2 * upper * lower), -1.0f, 1.0f));

    Transform* hint = b.hint.Get();
    Vector3 bendAxis = Vector3::Cross(t - a, m - a);
    // A straight chain has no bend plane of its own, so the hint supplies one, or failing that any
    // perpendicular.
    if (bendAxis.sqrMagnitude() < 1e-10f && hint) bendAxis = Vector3::Cross(t - a, hint->position() - a);
    bendAxis = bendAxis.sqrMagnitude() < 1e-10f ? Perpendicular(t - a) : bendAxis.normalized();
    Vector3 aimAxis = Vector3::Cross(t - a, goal - a);
    aimAxis = aimAxis.sqrMagnitude() < 1e-10f ? Perpendicular(t - a) : aimAxis.normalized();

    const Quaternion bendRoot = Quaternion::AngleAxis((tipAngle1 - tipAngle0) * Mathf::Rad2Deg, bendAxis);
    const Quaternion bendElbow =
        Quaternion::AngleAxis((elbowAngle1 - elbowAngle0) * Mathf::Rad2Deg, bendAxis);
    const Quaternion aim = Quaternion::AngleAxis(aimAngle0 * Mathf::Rad2Deg, aimAxis);
    // The elbow turns first because bendAxis was measured before either bone moved. The root then
    // carries the bent chain along, with bendRoot applied before aim.
    mid->SetRotation(bendElbow * mid->rotation());
    root->SetRotation(aim * bendRoot * root->rotation());

    if (hint) {
        // Swing the solved chain about the shoulder-to-target line until the elbow points at the hint.
        const Vector3 line = (goal - a).normalized();
        const Vector3 elbow = Vector3::ProjectOnPlane(mid->position() - a, line);
        const Vector3 pole = Vector3::ProjectOnPlane(hint->position() - a, line);
        // If the elbow or the hint lies on the line, there is no direction to turn from or to.
        if (elbow.sqrMagnitude() > 1e-10f && pole.sqrMagnitude() > 1e-10f)
            root->SetRotation(Quaternion::AngleAxis(Vector3::SignedAngle(elbow, pole, line), line) *
                              root->rotation());
    }

    // Blends joint rotations, not the tip's position, so weight 0.5 need not put the tip halfway.
    if (weight < 1) {
        root->SetLocalRotation(Quaternion::Slerp(b.restRoot, root->localRotation(), weight));
        mid->SetLocalRotation(Quaternion::Slerp(b.restMid, mid->localRotation(), weight));
    }
}

}  // namespace Engine
