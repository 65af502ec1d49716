// The raycast wheels: suspension, drive, brake and grip with one friction ellipse per wheel.
#include "engine/physics/PhysicsWorldInternal.h"

namespace Engine {

using namespace BulletConvert;
using namespace PhysicsInternal;

// Works in two passes: the first casts each wheel's ray and applies its spring, the second turns
// the resulting loads into drive, brake and grip. dt must be above zero, as the second pass
// divides by it.
void PhysicsWorld::StepWheels(float dt) {
    if (wheels_.empty()) return;
    for (Rigidbody* rb : bodies_) rb->physicsState().groundedWheels = 0;
    // Springs first, so every wheel's grip sees the same load and the same predicted motion of its body.
    for (WheelCollider* w : wheels_) {
        // The signature stops short of the body's own transform, so a driving car does not trigger
        // a new search; moving the wheel within the car or re-parenting it does.
        if (w->physicsState().needsResolve ||
            (w->physicsState().body && ChainSignature(w->transform(), w->physicsState().body->transform()) !=
                                           w->physicsState().signature)) {
            w->physicsState().body = FindBodyAbove(w->gameObject());
            w->physicsState().signature = ChainSignature(
                w->transform(), w->physicsState().body ? w->physicsState().body->transform() : nullptr);
            w->physicsState().needsResolve = false;
        }
        Rigidbody* rb = w->physicsState().body;
        const float travel = std::max(0.0f, w->suspensionDistance);
        // Clearing the contact sends the wheel down the free-spinning branch of the second pass.
        if (!rb || !rb->physicsState().inBulletWorld || rb->isKinematic()) {
            w->physicsState().grounded = false;
            w->physicsState().load = 0.0f;
            continue;
        }
        btRigidBody* body = rb->physicsState().body.get();
        // Compared before the applied values are overwritten below, or a change could never be
        // seen.
        const bool inputChanged = w->motorTorque != w->physicsState().appliedMotor ||
                                  w->brakeTorque != w->physicsState().appliedBrake ||
                                  w->steerAngle != w->physicsState().appliedSteer;
        w->physicsState().appliedMotor = w->motorTorque;
        w->physicsState().appliedBrake = w->brakeTorque;
        w->physicsState().appliedSteer = w->steerAngle;
        if (!body->isActive()) {
            // A resting car sleeps until its driver changes something; its wheels keep their last contact.
            if (w->motorTorque == 0.0f && !inputChanged) continue;
            body->activate(true);
        }
        const Transform* t = w->transform();
        const Vector3 up = t->rotation() * Vector3::up();
        const Vector3 top = t->TransformPoint(w->center);
        QueryFilter filter;
        filter.layerMask = static_cast<int>(CollideMask(1u << LayerOf(w->gameObject())));
        // The ray starts inside or near the car, so the car's own object is left out of the cast.
        filter.ignore = rb->gameObject();
        RaycastHit hit;
        if (!Raycast(top, -up, travel + std::max(0.0f, w->radius), &hit, filter)) {
            w->physicsState().grounded = false;
            w->physicsState().load = 0.0f;
            w->physicsState().extension = travel;
            continue;
        }
        // Distance less radius: a hit at 0.6 with radius 0.5 leaves an extension of 0.1. A wheel
        // pushed beyond full compression counts as 0.
        const float extension = std::clamp(hit.distance - w->radius, 0.0f, travel);
        const btVector3 rel = ToBt(hit.point) - body->getCenterOfMassPosition();
        Vector3 pointVelocity = FromBt(body->getVelocityInLocalPoint(rel));
        // Measured against the ground's own motion, so a car riding a moving body is not damped
        // for travelling with it.
        if (Rigidbody* ground = hit.collider->physicsState().owner; ground && ground != rb)
            pointVelocity -= ground->GetPointVelocity(hit.point);
        const float rest = travel * (1.0f - std::clamp(w->suspensionSpring.targetPosition, 0.0f, 1.0f));
        // With the default spring and travel, rest is 0.15; an extension of 0.1 gives 35000 × 0.05
        // = 1750 N, and sinking at 0.1 m/s adds 450 N from the damper. The floor at zero keeps a
        // stretched or fast-rising suspension from pulling the car down.
        const float force = std::max(0.0f, w->suspensionSpring.spring * (rest - extension) -
                                               w->suspensionSpring.damper * Vector3::Dot(pointVelocity, up));
        body->applyForce(ToBt(up * force), rel);
        w->physicsState().grounded = true;
        w->physicsState().extension = extension;
        w->physicsState().load = force;
        w->physicsState().contactPoint = hit.point;
        // A hit without a usable normal falls back to the wheel's up axis, since the second pass
        // needs a plane to project on.
        w->physicsState().contactNormal = hit.normal.sqrMagnitude() > 0.5f ? hit.normal : up;
        w->physicsState().ground = hit.collider;
        ++rb->physicsState().groundedWheels;
    }
    // Taken after all springs and before any grip, so a wheel's prediction does not depend on
    // which wheels were handled before it.
    for (Rigidbody* rb : bodies_)
        if (rb->physicsState().groundedWheels > 0)
            rb->physicsState().wheelBaseForce = FromBt(rb->physicsState().body->getTotalForce());

    for (WheelCollider* w : wheels_) {
        const float radius = std::max(0.01f, w->radius);
        Rigidbody* rb = w->physicsState().body;
        if (!w->physicsState().grounded || !rb || !rb->physicsState().inBulletWorld || rb->isKinematic()) {
            // In the air the wheel spins freely under its motor and brake.
            const float inertia = std::max(1e-3f, 0.5f * w->mass * radius * radius);
            // A solid disc: mass 20 and radius 0.5 give an inertia of 2.5, so a torque of 100 adds
            // 40 rad/s each second.
            w->physicsState().spinVelocity += w->motorTorque / inertia * dt;
            const float brake = std::max(0.0f, w->brakeTorque) / inertia * dt;
            // The brake moves the spin towards zero from either side and stops there, so it cannot
            // reverse the wheel.
            w->physicsState().spinVelocity = w->physicsState().spinVelocity > 0
                                                 ? std::max(0.0f, w->physicsState().spinVelocity - brake)
                                                 : std::min(0.0f, w->physicsState().spinVelocity + brake);
            w->physicsState().spinAngle = std::fmod(
                w->physicsState().spinAngle + w->physicsState().spinVelocity * dt * Mathf::Rad2Deg, 360.0f);
            continue;
        }
        btRigidBody* body = rb->physicsState().body.get();
        if (!body->isActive()) continue;
        const Transform* t = w->transform();
        const Quaternion wheelRot = t->rotation() * Quaternion::AngleAxis(w->steerAngle, Vector3::up());
        const Vector3 n = w->physicsState().contactNormal.normalized();
        const Vector3 forward = Vector3::ProjectOnPlane(wheelRot * Vector3::forward(), n).normalized();
        // A wheel pointing along the normal has no direction on the ground, so its projection
        // vanishes and no grip can be worked out.
        if (forward.sqrMagnitude() < 0.5f) continue;
        const Vector3 side = Vector3::Cross(n, forward);
        const btVector3 contact = ToBt(w->physicsState().contactPoint);
        const btVector3 rel = contact - body->getCenterOfMassPosition();
        // Where the contact will be heading at the end of the step without grip, relative to the ground.
        Vector3 ground;
        // A resting car's wheels keep their collider across steps, during which it may be
        // destroyed, hence the check before use.
        if (Rigidbody* g = w->physicsState().ground && Object::IsAlive(w->physicsState().ground)
                               ? w->physicsState().ground->physicsState().owner
                               : nullptr;
            g && g != rb)
            ground = g->GetPointVelocity(w->physicsState().contactPoint);
        const Vector3 now = FromBt(body->getVelocityInLocalPoint(rel)) - ground;
        // Gravity is added apart from the recorded force. On a level road at rest the two cancel;
        // on a slope the remainder is the slide that grip has to stop.
        const Vector3 predicted =
            now + (rb->physicsState().wheelBaseForce * body->getInvMass() + FromBt(body->getGravity())) * dt;
        // Each grounded wheel takes an equal part of the correction. With four wheels each handles
        // a quarter; without the split they would together correct the same motion four times
        // over.
        const float share = 1.0f / static_cast<float>(rb->physicsState().groundedWheels);
        const float longMass = share / body->computeImpulseDenominator(contact, ToBt(forward));
        const float sideMass = share / body->computeImpulseDenominator(contact, ToBt(side));
        const float vLong = Vector3::Dot(predicted, forward);
        const float vSide = Vector3::Dot(predicted, side);

        const float drive = w->motorTorque / radius;
        float longForce = drive;
        bool locked = false;
        if (w->brakeTorque > 0.0f) {
            // The brake takes at most what stops the contact this step: it never pushes it backwards.
            const float maxBrake = w->brakeTorque / radius;
            // The force still needed after the drive to bring the contact to zero speed. At 0.1
            // m/s, with longMass 250, dt 0.02 and no drive, it is -1250 N: a maxBrake of 1000
            // gives -1000, one of 2000 gives just -1250.
            const float stop = -vLong * longMass / dt - drive;
            locked = std::fabs(stop) > maxBrake;
            longForce = drive + std::clamp(stop, -maxBrake, maxBrake);
        }
        float sideForce = -vSide * sideMass / dt;
        // Grip grows with the spring force, so a wheel carrying no load can neither drive, brake
        // nor hold sideways.
        const float longLimit = std::max(0.0f, w->forwardFriction) * w->physicsState().load;
        const float sideLimit = std::max(0.0f, w->sidewaysFriction) * w->physicsState().load;
        longForce = std::clamp(longForce, -longLimit, longLimit);
        sideForce = std::clamp(sideForce, -sideLimit, sideLimit);
        // Both limits must be above zero for the divisions. Forces at both limits give e = 2, so
        // each is scaled by about 0.71, which keeps their direction and puts them on the ellipse's
        // edge.
        if (longLimit > 0.0f && sideLimit > 0.0f) {
            const float e = (longForce / longLimit) * (longForce / longLimit) +
                            (sideForce / sideLimit) * (sideForce / sideLimit);
            if (e > 1.0f) {
                const float s = 1.0f / std::sqrt(e);
                longForce *= s;
                sideForce *= s;
            }
        }
        body->applyForce(ToBt(forward * longForce + side * sideForce), rel);
        w->physicsState().spinVelocity = locked ? 0.0f : Vector3::Dot(now, forward) / radius;
        w->physicsState().spinAngle = std::fmod(
            w->physicsState().spinAngle + w->physicsState().spinVelocity * dt * Mathf::Rad2Deg, 360.0f);
    }
}

}  // namespace Engine
