// The raycast wheels: suspension, drive, brake and grip with one friction ellipse per wheel.
#include "engine/physics/PhysicsWorldInternal.h"

namespace Engine {

using namespace BulletConvert;
using namespace PhysicsInternal;

void PhysicsWorld::StepWheels(float dt) {
    if (wheels_.empty()) return;
    for (Rigidbody* rb : bodies_) rb->groundedWheels_ = 0;
    // Springs first, so every wheel's grip sees the same load and the same predicted motion of its body.
    for (WheelCollider* w : wheels_) {
        if (w->needsResolve_ ||
            (w->body_ && ChainSignature(w->transform(), w->body_->transform()) != w->signature_)) {
            w->body_ = FindBodyAbove(w->gameObject());
            w->signature_ = ChainSignature(w->transform(), w->body_ ? w->body_->transform() : nullptr);
            w->needsResolve_ = false;
        }
        Rigidbody* rb = w->body_;
        const float travel = std::max(0.0f, w->suspensionDistance);
        if (!rb || !rb->inBulletWorld_ || rb->isKinematic_) {
            w->grounded_ = false;
            w->load_ = 0.0f;
            continue;
        }
        btRigidBody* body = rb->body_.get();
        const bool inputChanged = w->motorTorque != w->appliedMotor_ || w->brakeTorque != w->appliedBrake_ ||
                                  w->steerAngle != w->appliedSteer_;
        w->appliedMotor_ = w->motorTorque;
        w->appliedBrake_ = w->brakeTorque;
        w->appliedSteer_ = w->steerAngle;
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
        filter.ignore = rb->gameObject();
        RaycastHit hit;
        if (!Raycast(top, -up, travel + std::max(0.0f, w->radius), &hit, filter)) {
            w->grounded_ = false;
            w->load_ = 0.0f;
            w->extension_ = travel;
            continue;
        }
        const float extension = std::clamp(hit.distance - w->radius, 0.0f, travel);
        const btVector3 rel = ToBt(hit.point) - body->getCenterOfMassPosition();
        Vector3 pointVelocity = FromBt(body->getVelocityInLocalPoint(rel));
        if (Rigidbody* ground = hit.collider->owner_; ground && ground != rb)
            pointVelocity -= ground->GetPointVelocity(hit.point);
        const float rest = travel * (1.0f - std::clamp(w->suspensionSpring.targetPosition, 0.0f, 1.0f));
        const float force = std::max(0.0f, w->suspensionSpring.spring * (rest - extension) -
                                               w->suspensionSpring.damper * Vector3::Dot(pointVelocity, up));
        body->applyForce(ToBt(up * force), rel);
        w->grounded_ = true;
        w->extension_ = extension;
        w->load_ = force;
        w->contactPoint_ = hit.point;
        w->contactNormal_ = hit.normal.sqrMagnitude() > 0.5f ? hit.normal : up;
        w->ground_ = hit.collider;
        ++rb->groundedWheels_;
    }
    for (Rigidbody* rb : bodies_)
        if (rb->groundedWheels_ > 0) rb->wheelBaseForce_ = FromBt(rb->body_->getTotalForce());

    for (WheelCollider* w : wheels_) {
        const float radius = std::max(0.01f, w->radius);
        Rigidbody* rb = w->body_;
        if (!w->grounded_ || !rb || !rb->inBulletWorld_ || rb->isKinematic_) {
            // In the air the wheel spins freely under its motor and brake.
            const float inertia = std::max(1e-3f, 0.5f * w->mass * radius * radius);
            w->spinVelocity_ += w->motorTorque / inertia * dt;
            const float brake = std::max(0.0f, w->brakeTorque) / inertia * dt;
            w->spinVelocity_ = w->spinVelocity_ > 0 ? std::max(0.0f, w->spinVelocity_ - brake)
                                                    : std::min(0.0f, w->spinVelocity_ + brake);
            w->spinAngle_ = std::fmod(w->spinAngle_ + w->spinVelocity_ * dt * Mathf::Rad2Deg, 360.0f);
            continue;
        }
        btRigidBody* body = rb->body_.get();
        if (!body->isActive()) continue;
        const Transform* t = w->transform();
        const Quaternion wheelRot = t->rotation() * Quaternion::AngleAxis(w->steerAngle, Vector3::up());
        const Vector3 n = w->contactNormal_.normalized();
        const Vector3 forward = Vector3::ProjectOnPlane(wheelRot * Vector3::forward(), n).normalized();
        if (forward.sqrMagnitude() < 0.5f) continue;
        const Vector3 side = Vector3::Cross(n, forward);
        const btVector3 contact = ToBt(w->contactPoint_);
        const btVector3 rel = contact - body->getCenterOfMassPosition();
        // Where the contact will be heading at the end of the step without grip, relative to the ground.
        Vector3 ground;
        if (Rigidbody* g = w->ground_ && Object::IsAlive(w->ground_) ? w->ground_->owner_ : nullptr;
            g && g != rb)
            ground = g->GetPointVelocity(w->contactPoint_);
        const Vector3 now = FromBt(body->getVelocityInLocalPoint(rel)) - ground;
        const Vector3 predicted =
            now + (rb->wheelBaseForce_ * body->getInvMass() + FromBt(body->getGravity())) * dt;
        const float share = 1.0f / static_cast<float>(rb->groundedWheels_);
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
            const float stop = -vLong * longMass / dt - drive;
            locked = std::fabs(stop) > maxBrake;
            longForce = drive + std::clamp(stop, -maxBrake, maxBrake);
        }
        float sideForce = -vSide * sideMass / dt;
        const float longLimit = std::max(0.0f, w->forwardFriction) * w->load_;
        const float sideLimit = std::max(0.0f, w->sidewaysFriction) * w->load_;
        longForce = std::clamp(longForce, -longLimit, longLimit);
        sideForce = std::clamp(sideForce, -sideLimit, sideLimit);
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
        w->spinVelocity_ = locked ? 0.0f : Vector3::Dot(now, forward) / radius;
        w->spinAngle_ = std::fmod(w->spinAngle_ + w->spinVelocity_ * dt * Mathf::Rad2Deg, 360.0f);
    }
}

}  // namespace Engine
