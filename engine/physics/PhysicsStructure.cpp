// Which body each collider belongs to, the compound shapes of bodies and the fixed objects' own entries.
#include "engine/physics/PhysicsWorldInternal.h"

namespace Engine {

using namespace BulletConvert;
using namespace PhysicsInternal;

Rigidbody* PhysicsWorld::FindBodyAbove(const GameObject* go) const {
    for (const Transform* t = go->transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->world_ == this) return rb;
    return nullptr;
}

Rigidbody* PhysicsWorld::FindOwner(const Collider* c) const {
    return FindBodyAbove(c->gameObject());
}

void PhysicsWorld::Flush() {
    if (!structureDirty_ || flushing_) return;
    flushing_ = true;
    while (!pendingResolve_.empty()) {
        std::vector<Collider*> list;
        list.swap(pendingResolve_);
        for (Collider* c : list)
            if (c->world_ == this && c->needsResolve_) ResolveCollider(c);
    }
    for (WheelCollider* w : wheels_)
        if (w->needsResolve_) {
            w->body_ = FindBodyAbove(w->gameObject());
            w->signature_ = ChainSignature(w->transform(), w->body_ ? w->body_->transform() : nullptr);
            w->needsResolve_ = false;
        }
    std::vector<Rigidbody*> dirty;
    dirty.swap(dirtyBodies_);
    for (Rigidbody* rb : dirty)
        if (rb->world_ == this && rb->shapeDirty_) RebuildBody(rb);
    structureDirty_ = !pendingResolve_.empty() || !dirtyBodies_.empty();
    flushing_ = false;
}

void PhysicsWorld::SyncTransforms() {
    Flush();
    SyncStandalone();
    SyncBodies(Time::fixedDeltaTime());
    Flush();
}

void PhysicsWorld::ResolveCollider(Collider* c) {
    c->needsResolve_ = false;
    Rigidbody* owner = FindOwner(c);
    DetachCollider(c);
    c->owner_ = owner;
    c->shapeDirty_ = false;
    c->builtLayer_ = LayerOf(c->gameObject());
    if (owner && !c->isTrigger_) {
        owner->colliders_.push_back(c);
        c->inCompound_ = true;
        MarkBodyDirty(owner);
    } else {
        AttachStandalone(c);
    }
}

void PhysicsWorld::DetachCollider(Collider* c) {
    if (c->inCompound_) {
        Rigidbody* rb = c->owner_;
        if (rb->shape_ && rb->shape_->isCompound() && c->shape_)
            static_cast<btCompoundShape*>(rb->shape_.get())->removeChildShape(c->shape_.get());
        EraseValue(rb->colliders_, c);
        std::replace(rb->shapeColliders_.begin(), rb->shapeColliders_.end(), c,
                     static_cast<Collider*>(nullptr));
        c->inCompound_ = false;
        MarkBodyDirty(rb);
    }
    if (c->object_) {
        WakeTouching(c->object_.get());
        dynamics_->removeCollisionObject(c->object_.get());
        c->object_.reset();
    }
    c->shape_.reset();
}

void PhysicsWorld::AttachStandalone(Collider* c) {
    const Transform* t = c->transform();
    c->builtScale_ = t->lossyScale();
    c->shape_ = c->CreateShape(c->builtScale_, false);
    c->signature_ = ChainSignature(t, nullptr);
    if (!c->shape_) return;
    c->shape_->setUserPointer(c);
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c->shape_.get());
    obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                           (c->isTrigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    obj->setUserIndex(kKindCollider);
    obj->setUserPointer(c);
    // Bullet multiplies the two sides' values; square roots make that the geometric mean of the materials.
    obj->setFriction(std::sqrt(std::max(0.0f, c->material_.friction)));
    obj->setRestitution(std::sqrt(std::max(0.0f, c->material_.bounciness)));
    const btTransform pose = ColliderWorldPose(c, c->ShapeCenter());
    obj->setWorldTransform(pose);
    obj->setInterpolationWorldTransform(pose);
    dynamics_->addCollisionObject(obj.get());
    // Awake for its first step, so it also meets sleeping bodies it was placed on.
    obj->setActivationState(ACTIVE_TAG);
    if (c->awakeUntil_ < 0) awake_.push_back(c);
    c->awakeUntil_ = stepCount_;
    c->object_ = std::move(obj);
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    rb->shapeDirty_ = false;
    btRigidBody* body = rb->body_.get();
    const btVector3 linear = body->getLinearVelocity();
    const btVector3 angular = body->getAngularVelocity();
    if (rb->inBulletWorld_) dynamics_->removeRigidBody(body);
    rb->inBulletWorld_ = false;

    Transform* bt = rb->transform();
    const Vector3 bodyPos = bt->position();
    const Quaternion bodyRot = bt->rotation();
    const Quaternion invRot = Quaternion::Inverse(bodyRot);

    struct Child {
        Collider* c;
        Vector3 pos;
        Quaternion rot;
        float volume;
    };
    std::vector<Child> children;
    unsigned layers = 0;
    for (Collider* c : rb->colliders_) {
        c->shape_.reset();
        c->builtScale_ = c->transform()->lossyScale();
        c->builtLayer_ = LayerOf(c->gameObject());
        c->signature_ = ChainSignature(c->transform(), bt);
        c->shape_ = c->CreateShape(c->builtScale_, true);
        if (!c->shape_) continue;
        c->shape_->setUserPointer(c);
        btVector3 lo, hi;
        c->shape_->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 size = hi - lo;
        const Vector3 wp = c->transform()->TransformPoint(c->ShapeCenter());
        children.push_back({c, invRot * (wp - bodyPos), invRot * c->transform()->rotation(),
                            std::max(1e-6f, size.x() * size.y() * size.z())});
        layers |= 1u << c->builtLayer_;
    }

    Vector3 com = rb->centerOfMass_;
    if (!rb->centerOfMassSet_) {
        // Without an authored centre of mass, the colliders' centres weighted by their (bounding) volumes.
        com = Vector3::zero();
        float total = 0.0f;
        for (const Child& ch : children) {
            com += ch.pos * ch.volume;
            total += ch.volume;
        }
        if (total > 0.0f) com = com / total;
    }
    rb->comOffset_ = com;

    std::unique_ptr<btCollisionShape> shape;
    rb->shapeColliders_.clear();
    if (children.empty()) {
        shape = std::make_unique<btEmptyShape>();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
        for (const Child& ch : children) {
            compound->addChildShape(ToBt(ch.pos - com, ch.rot), ch.c->shape_.get());
            rb->shapeColliders_.push_back(ch.c);
        }
        shape = std::move(compound);
    }
    body->setCollisionShape(shape.get());
    rb->shape_ = std::move(shape);
    rb->layerBits_ = layers;

    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (rb->isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    if (rb->isKinematic_) {
        body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(rb->mass_ / 6.0f, rb->mass_ / 6.0f, rb->mass_ / 6.0f);
        if (!children.empty()) rb->shape_->calculateLocalInertia(rb->mass_, inertia);
        body->setMassProps(rb->mass_, inertia);
    }
    body->updateInertiaTensor();
    body->setAngularFactor(rb->freezeRotation_ ? 0.0f : 1.0f);
    body->setDamping(0, 0);
    body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    if (!children.empty()) {
        const PhysicsMaterial& m = children.front().c->material_;
        body->setFriction(std::sqrt(std::max(0.0f, m.friction)));
        body->setRestitution(std::sqrt(std::max(0.0f, m.bounciness)));
        // Swept-sphere continuous collision keeps fast bodies from passing through thin ground.
        btVector3 lo, hi;
        rb->shape_->getAabb(btTransform::getIdentity(), lo, hi);
        const btScalar thinnest = (hi - lo)[(hi - lo).minAxis()] * 0.5f;
        body->setCcdMotionThreshold(thinnest);
        body->setCcdSweptSphereRadius(thinnest * 0.5f);
    }
    const btTransform pose = ToBt(bodyPos + bodyRot * com, bodyRot);
    body->setCenterOfMassTransform(pose);
    body->setInterpolationWorldTransform(pose);
    rb->signature_ = ChainSignature(bt, nullptr);
    if (rb->isKinematic_) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body->setLinearVelocity(linear);
        body->setAngularVelocity(rb->freezeRotation_ ? btVector3(0, 0, 0) : angular);
    }
    dynamics_->addRigidBody(body);
    if (!rb->isKinematic_) body->setGravity(ToBt(gravity_));
    rb->inBulletWorld_ = true;
    body->activate(true);
}

void PhysicsWorld::WakeTouching(btCollisionObject* obj) {
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* other = nullptr;
        if (m->getBody0() == obj)
            other = m->getBody1();
        else if (m->getBody1() == obj)
            other = m->getBody0();
        if (other && !other->isStaticOrKinematicObject())
            const_cast<btCollisionObject*>(other)->activate(true);
    }
}

Bounds PhysicsWorld::BoundsOf(const Collider* c) {
    Flush();
    btVector3 lo(0, 0, 0), hi(0, 0, 0);
    btTransform pose;
    if (c->object_) {
        c->object_->getCollisionShape()->getAabb(c->object_->getWorldTransform(), lo, hi);
    } else if (c->shape_ && ChildTransform(c, pose)) {
        c->shape_->getAabb(pose, lo, hi);
    } else {
        return Bounds(c->transform()->position(), Vector3::zero());
    }
    Bounds b;
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

bool PhysicsWorld::ChildTransform(const Collider* c, btTransform& out) const {
    if (c->object_) {
        out = c->object_->getWorldTransform();
        return true;
    }
    Rigidbody* rb = c->owner_;
    if (!c->inCompound_ || !rb || !rb->inBulletWorld_ || !rb->shape_->isCompound()) return false;
    const auto* compound = static_cast<const btCompoundShape*>(rb->shape_.get());
    for (size_t i = 0; i < rb->shapeColliders_.size(); ++i)
        if (rb->shapeColliders_[i] == c && static_cast<int>(i) < compound->getNumChildShapes()) {
            out = rb->body_->getWorldTransform() * compound->getChildTransform(static_cast<int>(i));
            return true;
        }
    return false;
}

}  // namespace Engine
