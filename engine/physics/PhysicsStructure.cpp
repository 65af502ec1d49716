// Which body each collider belongs to, the compound shapes of bodies and the fixed objects' own entries.
#include "engine/physics/PhysicsWorldInternal.h"

namespace Engine {

using namespace BulletConvert;
using namespace PhysicsInternal;

// Structural changes are queued and worked off together by Flush, which sends each pending
// collider through ResolveCollider and then rebuilds the bodies marked dirty. A solid collider
// with a registered body on its own object or an ancestor becomes a child of that body's compound,
// the nearest body winning; triggers and colliders without a body get a collision object of their
// own. Each collider owns its shape, while compounds and collision objects merely point to it, so
// shapes must be unhooked or out of use before they are freed. BoundsOf and ChildTransform read
// the built result, and only BoundsOf flushes first.
Rigidbody* PhysicsWorld::FindBodyAbove(const GameObject* go) const {
    for (const Transform* t = go->transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->physicsState().world == this)
                return rb;
    return nullptr;
}

Rigidbody* PhysicsWorld::FindOwner(const Collider* c) const {
    return FindBodyAbove(c->gameObject());
}

// Costs next to nothing when nothing is dirty, so queries can call it every time. The flushing_
// flag makes a nested call return at once instead of working on half-built state.
void PhysicsWorld::Flush() {
    if (!structureDirty_ || flushing_) return;
    flushing_ = true;
    while (!pendingResolve_.empty()) {
        std::vector<Collider*> list;
        // Swapping the list out lets ResolveCollider queue more colliders without disturbing this
        // loop; the outer loop picks them up. One queued twice is resolved once, since the first
        // pass clears needsResolve.
        list.swap(pendingResolve_);
        for (Collider* c : list)
            if (c->physicsState().world == this && c->physicsState().needsResolve) ResolveCollider(c);
    }
    for (WheelCollider* w : wheels_)
        if (w->physicsState().needsResolve) {
            // Stays null when no registered body is found above the wheel.
            w->physicsState().body = FindBodyAbove(w->gameObject());
            w->physicsState().signature = ChainSignature(
                w->transform(), w->physicsState().body ? w->physicsState().body->transform() : nullptr);
            w->physicsState().needsResolve = false;
        }
    // Bodies come after all colliders are resolved, so a body that gained or lost several is
    // rebuilt once, with its final set.
    std::vector<Rigidbody*> dirty;
    dirty.swap(dirtyBodies_);
    for (Rigidbody* rb : dirty)
        if (rb->physicsState().world == this && rb->physicsState().shapeDirty) RebuildBody(rb);
    // Work queued during the rebuilds isn't looped over here; it keeps the flag set for the next
    // Flush.
    structureDirty_ = !pendingResolve_.empty() || !dirtyBodies_.empty();
    flushing_ = false;
}

// The first Flush gives the two syncs finished objects to work on, and the second takes up
// whatever they queue.
void PhysicsWorld::SyncTransforms() {
    Flush();
    SyncStandalone();
    SyncBodies(Time::fixedDeltaTime());
    Flush();
}

void PhysicsWorld::ResolveCollider(Collider* c) {
    c->physicsState().needsResolve = false;
    Rigidbody* owner = FindOwner(c);
    // Has to run before the new owner is stored, because it takes the collider out of the compound
    // of the old one.
    DetachCollider(c);
    c->physicsState().owner = owner;
    c->physicsState().shapeDirty = false;
    c->physicsState().builtLayer = LayerOf(c->gameObject());
    // Contact response is a flag of the whole Bullet object, so a trigger can't share a compound
    // with solid colliders. It stands alone but still remembers its owner. A solid one has no
    // shape from here until RebuildBody makes it.
    if (owner && !c->isTrigger()) {
        owner->physicsState().colliders.push_back(c);
        c->physicsState().inCompound = true;
        MarkBodyDirty(owner);
    } else {
        AttachStandalone(c);
    }
}

// Undoes either kind of attachment and does nothing harmful for a collider that has neither. The
// shape goes last, since the compound or the collision object points to it until then.
void PhysicsWorld::DetachCollider(Collider* c) {
    if (c->physicsState().inCompound) {
        Rigidbody* rb = c->physicsState().owner;
        // Taking the child out now keeps the live compound from pointing to a freed shape until
        // the body is rebuilt.
        if (rb->physicsState().shape && rb->physicsState().shape->isCompound() && c->physicsState().shape)
            static_cast<btCompoundShape*>(rb->physicsState().shape.get())
                ->removeChildShape(c->physicsState().shape.get());
        EraseValue(rb->physicsState().colliders, c);
        std::replace(rb->physicsState().shapeColliders.begin(), rb->physicsState().shapeColliders.end(), c,
                     static_cast<Collider*>(nullptr));
        c->physicsState().inCompound = false;
        MarkBodyDirty(rb);
    }
    if (c->physicsState().object) {
        // Must come before the removal, which discards the contact pairs used to find the
        // neighbours. Without it, a body sleeping on this collider would stay hanging in the air.
        WakeTouching(c->physicsState().object.get());
        dynamics_->removeCollisionObject(c->physicsState().object.get());
        c->physicsState().object.reset();
    }
    c->physicsState().shape.reset();
}

void PhysicsWorld::AttachStandalone(Collider* c) {
    const Transform* t = c->transform();
    c->physicsState().builtScale = t->lossyScale();
    c->physicsState().shape = c->CreateShape(c->physicsState().builtScale, false);
    c->physicsState().signature = ChainSignature(t, nullptr);
    // A collider without a shape gets no object, so BoundsOf falls back to an empty box at its
    // position.
    if (!c->physicsState().shape) return;
    // The overlap callback reads this pointer to get from a shape back to its collider.
    c->physicsState().shape->setUserPointer(c);
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c->physicsState().shape.get());
    obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                           (c->isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    obj->setUserIndex(kKindCollider);
    obj->setUserPointer(c);
    // Bullet multiplies the two sides' values; square roots make that the geometric mean of the materials.
    obj->setFriction(std::sqrt(std::max(0.0f, c->material().friction)));
    // Negative values are clamped because their square root would be NaN. As an example of the
    // product, frictions of 0.9 and 0.4 are stored as about 0.95 and 0.63, which multiply to 0.6.
    obj->setRestitution(std::sqrt(std::max(0.0f, c->material().bounciness)));
    const btTransform pose = ColliderWorldPose(c, c->ShapeCenter());
    obj->setWorldTransform(pose);
    obj->setInterpolationWorldTransform(pose);
    dynamics_->addCollisionObject(obj.get());
    // Awake for its first step, so it also meets sleeping bodies it was placed on.
    obj->setActivationState(ACTIVE_TAG);
    // A negative awakeUntil means the collider isn't in awake_ yet, so it is never listed twice
    // here.
    if (c->physicsState().awakeUntil < 0) awake_.push_back(c);
    c->physicsState().awakeUntil = stepCount_;
    c->physicsState().object = std::move(obj);
}

// Takes the body out of the world, builds fresh shapes for its colliders, joins them around the
// centre of mass and puts the body back with its velocity. The order matters: Bullet caches
// bounds, pairs and contacts by shape, so the shape may change only while the body is out.
void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    rb->physicsState().shapeDirty = false;
    btRigidBody* body = rb->physicsState().body.get();
    const btVector3 linear = body->getLinearVelocity();
    const btVector3 angular = body->getAngularVelocity();
    if (rb->physicsState().inBulletWorld) dynamics_->removeRigidBody(body);
    rb->physicsState().inBulletWorld = false;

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
    for (Collider* c : rb->physicsState().colliders) {
        // The old compound still points to this shape, but with the body out of the world nothing
        // walks it before it is replaced below.
        c->physicsState().shape.reset();
        c->physicsState().builtScale = c->transform()->lossyScale();
        c->physicsState().builtLayer = LayerOf(c->gameObject());
        c->physicsState().signature = ChainSignature(c->transform(), bt);
        c->physicsState().shape = c->CreateShape(c->physicsState().builtScale, true);
        // Such a collider stays a member of the body but adds nothing to the compound, the layers
        // or the centre of mass.
        if (!c->physicsState().shape) continue;
        c->physicsState().shape->setUserPointer(c);
        btVector3 lo, hi;
        c->physicsState().shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 size = hi - lo;
        const Vector3 wp = c->transform()->TransformPoint(c->ShapeCenter());
        // The position is relative to the body and unrotated but keeps world units, as the scale
        // is already in the shape. With an unrotated body at x = 10 and the collider's centre at x
        // = 12, it is 2 whatever the body's scale. The tiny minimum volume keeps a flat shape from
        // weighing nothing.
        children.push_back({c, invRot * (wp - bodyPos), invRot * c->transform()->rotation(),
                            std::max(1e-6f, size.x() * size.y() * size.z())});
        layers |= 1u << c->physicsState().builtLayer;
    }

    Vector3 com = rb->physicsState().centerOfMass;
    if (!rb->physicsState().centerOfMassSet) {
        // Without an authored centre of mass, the colliders' centres weighted by their (bounding) volumes.
        com = Vector3::zero();
        float total = 0.0f;
        // Volume 1 at x = 0 and volume 3 at x = 4 give 12 / 4 = 3. With no children the centre
        // stays at the body's origin.
        for (const Child& ch : children) {
            com += ch.pos * ch.volume;
            total += ch.volume;
        }
        if (total > 0.0f) com = com / total;
    }
    rb->physicsState().comOffset = com;

    std::unique_ptr<btCollisionShape> shape;
    rb->physicsState().shapeColliders.clear();
    if (children.empty()) {
        shape = std::make_unique<btEmptyShape>();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
        for (const Child& ch : children) {
            // Bullet takes a body's origin as its centre of mass, so children shift by -com: with
            // com at x = 3, a child at x = 4 lands at 1. The list below is filled in the same
            // order, so an index names the same child in both.
            compound->addChildShape(ToBt(ch.pos - com, ch.rot), ch.c->physicsState().shape.get());
            rb->physicsState().shapeColliders.push_back(ch.c);
        }
        shape = std::move(compound);
    }
    // The body switches to the new shape before the next line frees the old one.
    body->setCollisionShape(shape.get());
    rb->physicsState().shape = std::move(shape);
    rb->physicsState().layerBits = layers;

    // Both flags are cleared first, so a body that stopped being kinematic or gained its first
    // collider loses the old setting. Other flags stay.
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (rb->isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    if (rb->isKinematic()) {
        // Mass 0 is how Bullet marks a body that forces can't move.
        body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        // Without colliders the inertia is that of a solid cube with sides of 1, mass / 6, so that
        // the body can still turn: a mass of 3 gives 0.5.
        btVector3 inertia(rb->mass() / 6.0f, rb->mass() / 6.0f, rb->mass() / 6.0f);
        if (!children.empty()) rb->physicsState().shape->calculateLocalInertia(rb->mass(), inertia);
        body->setMassProps(rb->mass(), inertia);
    }
    body->updateInertiaTensor();
    body->setAngularFactor(rb->freezeRotation() ? 0.0f : 1.0f);
    body->setDamping(0, 0);
    body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    if (!children.empty()) {
        // A body carries one friction and one bounce value, so the first child's material stands
        // for the whole compound.
        const PhysicsMaterial& m = children.front().c->material();
        body->setFriction(std::sqrt(std::max(0.0f, m.friction)));
        body->setRestitution(std::sqrt(std::max(0.0f, m.bounciness)));
        // Swept-sphere continuous collision keeps fast bodies from passing through thin ground.
        btVector3 lo, hi;
        rb->physicsState().shape->getAabb(btTransform::getIdentity(), lo, hi);
        // Half the thinnest side of the bounds: for 1 by 2 by 1, a step longer than 0.5 triggers
        // the sweep, made with a sphere of radius 0.25 that fits inside.
        const btScalar thinnest = (hi - lo)[(hi - lo).minAxis()] * 0.5f;
        body->setCcdMotionThreshold(thinnest);
        body->setCcdSweptSphereRadius(thinnest * 0.5f);
    }
    // Bullet's pose is that of the centre of mass, not of the transform. An unrotated body at y =
    // 5 with com at y = -0.5 is placed at 4.5.
    const btTransform pose = ToBt(bodyPos + bodyRot * com, bodyRot);
    body->setCenterOfMassTransform(pose);
    // For a kinematic body the call above leaves the old pose here, and Bullet would read the
    // difference as velocity.
    body->setInterpolationWorldTransform(pose);
    rb->physicsState().signature = ChainSignature(bt, nullptr);
    if (rb->isKinematic()) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body->setLinearVelocity(linear);
        body->setAngularVelocity(rb->freezeRotation() ? btVector3(0, 0, 0) : angular);
    }
    dynamics_->addRigidBody(body);
    // Comes after addRigidBody, which sets the Bullet world's own gravity on the body and would
    // overwrite this.
    if (!rb->isKinematic()) body->setGravity(ToBt(gravity_));
    rb->physicsState().inBulletWorld = true;
    body->activate(true);
}

// Goes through all contact pairs of the world, so its cost grows with the whole scene. Pairs whose
// bounds merely overlap count too, which can wake a body that is close but not touching.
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

// World-space bounds from the built shape. A collider with neither an object nor a placed shape
// gets a box of size zero at its transform's position.
Bounds PhysicsWorld::BoundsOf(const Collider* c) {
    Flush();
    btVector3 lo(0, 0, 0), hi(0, 0, 0);
    btTransform pose;
    if (c->physicsState().object) {
        c->physicsState().object->getCollisionShape()->getAabb(c->physicsState().object->getWorldTransform(),
                                                               lo, hi);
    } else if (c->physicsState().shape && ChildTransform(c, pose)) {
        c->physicsState().shape->getAabb(pose, lo, hi);
    } else {
        return Bounds(c->transform()->position(), Vector3::zero());
    }
    Bounds b;
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

// Gives the pose of the collider's shape in the world, or false when it isn't built into one. It
// doesn't flush, so callers that need current data do so first.
bool PhysicsWorld::ChildTransform(const Collider* c, btTransform& out) const {
    if (c->physicsState().object) {
        out = c->physicsState().object->getWorldTransform();
        return true;
    }
    Rigidbody* rb = c->physicsState().owner;
    if (!c->physicsState().inCompound || !rb || !rb->physicsState().inBulletWorld ||
        !rb->physicsState().shape->isCompound())
        return false;
    const auto* compound = static_cast<const btCompoundShape*>(rb->physicsState().shape.get());
    // The list can be longer than the compound after a detach, since removed colliders leave a
    // null entry, hence the check against the child count.
    for (size_t i = 0; i < rb->physicsState().shapeColliders.size(); ++i)
        if (rb->physicsState().shapeColliders[i] == c &&
            static_cast<int>(i) < compound->getNumChildShapes()) {
            // The body's pose sits at the centre of mass and the child's offset is measured from
            // there, so the product needs no correction by comOffset.
            out = rb->physicsState().body->getWorldTransform() *
                  compound->getChildTransform(static_cast<int>(i));
            return true;
        }
    return false;
}

}  // namespace Engine
