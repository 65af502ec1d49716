/*
 * Keeps a Bullet simulation in step with the transforms of the registered components. Registering
 * or editing a component mostly just sets a flag and fills the queues pendingResolve_ and
 * dirtyBodies_, and structural work waits for Flush. A fixed step then pushes changed transforms
 * into Bullet, advances it once and copies the poses of awake dynamic bodies back. Signatures
 * stored on colliders and bodies tell a transform changed from outside from one the simulation
 * wrote itself, and stepCount_ decides how long a fixed object stays awake.
 */
#include "engine/physics/PhysicsWorld.h"

#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorldInternal.h"

// The world's set-up, settings, registration of the components and the fixed step. The body structure, the
// wheel solver, the queries and the contact reports have files of their own.
namespace Engine {

using namespace BulletConvert;
using namespace PhysicsInternal;

// Broadphase pairs exist only where the layers collide and the pair can matter: a trigger with anything that
// has a body, solid colliders when at least one side is a dynamic body, never two parts of the same body.
struct PairFilterCallback : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    // Bullet asks this when two bounds start to overlap, and a refused pair is not stored. The
    // answer is not asked again while the overlap lasts, so a rule change needs the objects added
    // again.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world->MayPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

PhysicsWorld::PhysicsWorld() {
    // Every bit set means that every layer starts out colliding with every other and with itself.
    matrix_.fill(0xFFFFFFFFu);
    // Each later object keeps raw pointers to the earlier ones, so the order of creation matters
    // here and is reversed in the destructor.
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          configuration_.get());
    dynamics_->setGravity(ToBt(gravity_));
    // Fixed objects are updated when they move; only awake bodies need their bounds refreshed every step.
    dynamics_->setForceUpdateAllAabbs(false);
    // Bullet sorts the overlapping pairs before it handles them, so contact order does not hang on
    // the layout of the pair cache.
    dynamics_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    auto filter = std::make_unique<PairFilterCallback>();
    filter->world = this;
    // The pair cache keeps only a raw pointer. Moving the unique_ptr into pairFilter_ leaves the
    // address unchanged and keeps the filter alive as long as the broadphase.
    dynamics_->getPairCache()->setOverlapFilterCallback(filter.get());
    pairFilter_ = std::move(filter);
    // These hooks are globals of Bullet shared by all worlds in the process, so the function is
    // static and finds its world through the collider.
    gCompoundChildShapePairCallback = &PhysicsWorld::ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &PhysicsWorld::ChildShapesMayCollide;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive nothing here normally; anything still registered is cut loose without callbacks.
    for (Collider* c : colliders_) {
        // An object has to leave the world before it is freed, because dynamics_ holds raw
        // pointers to it.
        if (c->physicsState().object) dynamics_->removeCollisionObject(c->physicsState().object.get());
        c->physicsState().object.reset();
        c->physicsState().shape.reset();
        c->physicsState().world = nullptr;
        c->physicsState().owner = nullptr;
        c->physicsState().inCompound = false;
    }
    for (Rigidbody* rb : bodies_) {
        if (rb->physicsState().inBulletWorld) dynamics_->removeRigidBody(rb->physicsState().body.get());
        rb->physicsState().body.reset();
        rb->physicsState().shape.reset();
        rb->physicsState().colliders.clear();
        rb->physicsState().shapeColliders.clear();
        rb->physicsState().world = nullptr;
        rb->physicsState().inBulletWorld = false;
    }
    for (WheelCollider* w : wheels_) {
        w->physicsState().world = nullptr;
        w->physicsState().body = nullptr;
    }
    // The dynamics world goes first, since it still refers to the solver, broadphase, dispatcher
    // and configuration.
    dynamics_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    configuration_.reset();
}

PhysicsWorld& PhysicsWorld::Current() {
    Runtime* runtime = Runtime::Current();
    if (!runtime) throw std::logic_error("no engine runtime is running");
    World::Current();  // the main-thread check of development builds
    return runtime->GetOrAddSystem<PhysicsWorld>();
}

// ---- settings ----

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    gravity_ = gravity;
    dynamics_->setGravity(ToBt(gravity));
    // Bullet's own setGravity hands the new value only to active bodies. This loop reaches the
    // sleeping ones too and wakes them; otherwise a body at rest on a floor would stay there after
    // gravity is reversed.
    for (Rigidbody* rb : bodies_) {
        if (rb->isKinematic()) continue;
        rb->physicsState().body->setGravity(ToBt(gravity));
        rb->physicsState().body->activate(true);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // Layers outside 0 to 31 are ignored without an error; they would index past matrix_ and shift
    // by an invalid amount.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
    if (ignore) {
        // Both rows are written to keep the matrix symmetric, because LayersCollide reads just
        // one. Ignoring 3 and 8 clears bit 8 of row 3 and bit 3 of row 8.
        matrix_[layerA] &= ~(1u << layerB);
        matrix_[layerB] &= ~(1u << layerA);
    } else {
        matrix_[layerA] |= 1u << layerB;
        matrix_[layerB] |= 1u << layerA;
    }
    // Existing pairs were filtered with the old matrix: put every object through the filter again.
    Flush();
    // The list is copied because ReAdd removes and appends each object, which reorders Bullet's
    // array under a running index.
    std::vector<btCollisionObject*> all;
    for (int i = 0; i < dynamics_->getNumCollisionObjects(); ++i)
        all.push_back(dynamics_->getCollisionObjectArray()[i]);
    for (btCollisionObject* obj : all) ReAdd(obj);
}

// A layer out of range reads as ignored, since LayersCollide returns false for it.
bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    return !LayersCollide(layerA, layerB);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return (matrix_[layerA] >> layerB) & 1u;
}

// Gives the union of the rows of all layers in layerBits, that is, each layer that collides with
// at least one of them. For 0b101 it merges rows 0 and 2 and stops once the shifted bits reach
// zero; an input of 0 gives 0.
unsigned PhysicsWorld::CollideMask(unsigned layerBits) const {
    unsigned mask = 0;
    for (int i = 0; layerBits; ++i, layerBits >>= 1)
        if (layerBits & 1u) mask |= matrix_[i];
    return mask;
}

// Parts of one compound can sit on different layers, so each pair of child shapes is tested by
// itself. The test uses builtLayer, the layer recorded for the built shape; the sync methods queue
// a rebuild when the object's layer no longer matches it.
bool PhysicsWorld::ChildShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ca = static_cast<const Collider*>(a->getUserPointer());
    auto* cb = static_cast<const Collider*>(b->getUserPointer());
    // Shapes that carry no collider, or whose collider is not registered, are let through.
    if (!ca || !cb || !ca->physicsState().world) return true;
    return ca->physicsState().world->LayersCollide(ca->physicsState().builtLayer,
                                                   cb->physicsState().builtLayer);
}

// Taking an object out drops its broadphase pairs, and adding it back sends its overlaps through
// the filter afresh.
void PhysicsWorld::ReAdd(btCollisionObject* obj) {
    if (btRigidBody* body = btRigidBody::upcast(obj)) {
        dynamics_->removeRigidBody(body);
        dynamics_->addRigidBody(body);
        if (!body->isStaticOrKinematicObject()) body->setGravity(ToBt(gravity_));
        body->activate(true);
    } else {
        dynamics_->removeCollisionObject(obj);
        dynamics_->addCollisionObject(obj);
        // The pointer is used as a Collider only if the user index says so, because bodies store a
        // Rigidbody in the same slot.
        if (auto* c = static_cast<Collider*>(obj->getUserPointer());
            c && obj->getUserIndex() == kKindCollider) {
            obj->setActivationState(ACTIVE_TAG);
            if (c->physicsState().awakeUntil < stepCount_) awake_.push_back(c);
            c->physicsState().awakeUntil = stepCount_;
        }
    }
}

// ---- registration ----

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->physicsState().world) return;
    c->physicsState().world = this;
    // The index lets RemoveCollider find the slot without a search. No Bullet object is made yet;
    // the collider only joins the queue.
    c->physicsState().index = static_cast<int>(colliders_.size());
    colliders_.push_back(c);
    c->physicsState().needsResolve = true;
    pendingResolve_.push_back(c);
    structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider* c, bool notify) {
    if (c->physicsState().world != this) return;
    DetachCollider(c);
    // The last collider fills the gap, so removal takes constant time but changes the order. With
    // five colliders, removing index 1 moves the one at 4 to slot 1 and corrects its index. If c
    // is itself the last, it is written onto itself and popped, which is why its index becomes -1
    // only afterwards.
    const int i = c->physicsState().index;
    colliders_[i] = colliders_.back();
    colliders_[i]->physicsState().index = i;
    colliders_.pop_back();
    // Both lists hold raw pointers, so an entry left behind would be followed after the collider
    // is gone.
    if (c->physicsState().needsResolve) EraseValue(pendingResolve_, c);
    if (c->physicsState().awakeUntil >= 0) EraseValue(awake_, c);
    c->physicsState().awakeUntil = -1;
    c->physicsState().needsResolve = false;
    c->physicsState().index = -1;
    // The pairs end now, while the collider still exists for the callbacks.
    EndPairsOf(c, notify && !Application::isQuitting());
    c->physicsState().world = nullptr;
    c->physicsState().owner = nullptr;
}

void PhysicsWorld::MarkShapeDirty(Collider* c) {
    c->physicsState().shapeDirty = true;
    // needsResolve mirrors membership of pendingResolve_, so repeated edits queue a collider once.
    // Only the queue grows here, which lets callers mark colliders while looping over colliders_.
    if (!c->physicsState().needsResolve) {
        c->physicsState().needsResolve = true;
        pendingResolve_.push_back(c);
    }
    structureDirty_ = true;
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->physicsState().world) return;
    rb->physicsState().world = this;
    rb->physicsState().index = static_cast<int>(bodies_.size());
    bodies_.push_back(rb);
    // Empty shape and unit inertia are placeholders that let the body exist at once. It stays out
    // of the simulation while inBulletWorld is false, and MarkBodyDirty queues the rebuild.
    rb->physicsState().shape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, rb->physicsState().shape.get(),
                                                  btVector3(1, 1, 1));
    rb->physicsState().body = std::make_unique<btRigidBody>(info);
    rb->physicsState().body->setUserIndex(kKindBody);
    rb->physicsState().body->setUserPointer(rb);
    rb->physicsState().body->setWorldTransform(
        ToBt(rb->transform()->position(), rb->transform()->rotation()));
    // RemoveBody saves the velocities in this same state, so a dynamic body that is removed and
    // added again keeps its motion.
    rb->physicsState().body->setLinearVelocity(ToBt(rb->physicsState().velocity));
    rb->physicsState().body->setAngularVelocity(ToBt(rb->physicsState().angularVelocity));
    rb->physicsState().colliders.clear();
    rb->physicsState().shapeColliders.clear();
    rb->physicsState().inBulletWorld = false;
    rb->physicsState().shapeDirty = false;
    MarkBodyDirty(rb);
    // Colliders already registered below this object may now belong to the new body, so they have
    // to look for their owner again.
    MarkSubtreeForResolve(rb->gameObject());
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (rb->physicsState().world != this) return;
    btRigidBody* body = rb->physicsState().body.get();
    // Velocities are read while the Bullet body still exists; a kinematic body is saved as being
    // at rest.
    rb->physicsState().velocity = rb->isKinematic() ? Vector3::zero() : FromBt(body->getLinearVelocity());
    rb->physicsState().angularVelocity =
        rb->isKinematic() ? Vector3::zero() : FromBt(body->getAngularVelocity());
    if (rb->physicsState().inBulletWorld) {
        // Neighbours are woken before the removal, because the body's pairs vanish with it and
        // whatever rested on it would sleep on in mid-air.
        WakeTouching(body);
        dynamics_->removeRigidBody(body);
    }
    rb->physicsState().inBulletWorld = false;
    rb->physicsState().body.reset();
    rb->physicsState().shape.reset();
    // Its colliders go back to being fixed objects; triggers riding on it look for another carrier.
    for (Collider* c : rb->physicsState().colliders) {
        c->physicsState().inCompound = false;
        c->physicsState().shape.reset();
        c->physicsState().owner = nullptr;
        if (!c->physicsState().needsResolve) {
            c->physicsState().needsResolve = true;
            pendingResolve_.push_back(c);
        }
    }
    rb->physicsState().colliders.clear();
    rb->physicsState().shapeColliders.clear();
    // The loop above cleared the owner of the colliders in the body's list, so those that still
    // match are followers the list does not hold.
    for (Collider* c : colliders_)
        if (c->physicsState().owner == rb) {
            c->physicsState().owner = nullptr;
            MarkShapeDirty(c);
        }
    // Wheels keep a raw pointer to their body, which must be dropped here and looked up again.
    for (WheelCollider* w : wheels_)
        if (w->physicsState().body == rb) {
            w->physicsState().body = nullptr;
            w->physicsState().needsResolve = true;
            w->physicsState().grounded = false;
        }
    const int i = rb->physicsState().index;
    bodies_[i] = bodies_.back();
    bodies_[i]->physicsState().index = i;
    bodies_.pop_back();
    EraseValue(dirtyBodies_, rb);
    rb->physicsState().shapeDirty = false;
    rb->physicsState().index = -1;
    rb->physicsState().world = nullptr;
    structureDirty_ = true;
}

void PhysicsWorld::MarkBodyDirty(Rigidbody* rb) {
    // shapeDirty mirrors membership of dirtyBodies_, so a body is queued once however often it is
    // marked.
    if (!rb->physicsState().shapeDirty) {
        rb->physicsState().shapeDirty = true;
        dirtyBodies_.push_back(rb);
    }
    structureDirty_ = true;
}

void PhysicsWorld::AddWheel(WheelCollider* w) {
    if (w->physicsState().world) return;
    w->physicsState().world = this;
    w->physicsState().index = static_cast<int>(wheels_.size());
    wheels_.push_back(w);
    // Unlike colliders, wheels join no queue here; this flag and structureDirty_ carry the
    // request.
    w->physicsState().needsResolve = true;
    w->physicsState().body = nullptr;
    structureDirty_ = true;
}

void PhysicsWorld::RemoveWheel(WheelCollider* w) {
    if (w->physicsState().world != this) return;
    const int i = w->physicsState().index;
    wheels_[i] = wheels_.back();
    wheels_[i]->physicsState().index = i;
    wheels_.pop_back();
    w->physicsState().index = -1;
    w->physicsState().world = nullptr;
    w->physicsState().body = nullptr;
}

void PhysicsWorld::MarkSubtreeForResolve(GameObject* root) {
    for (Collider* c : root->GetComponentsInChildren<Collider>(true))
        if (c->physicsState().world == this) MarkShapeDirty(c);
    for (WheelCollider* w : root->GetComponentsInChildren<WheelCollider>(true))
        if (w->physicsState().world == this) w->physicsState().needsResolve = true;
    structureDirty_ = true;
}

// ---- stepping ----

void PhysicsWorld::OnFixedStep(float dt) {
    // Runs before the syncs, so that objects kept awake for the previous step are put to sleep
    // before this step marks its own.
    SleepStillStandalone();
    Flush();
    SyncStandalone();
    SyncBodies(dt);
    // The syncs may have found changed layers, scales or owners, and this second pass applies them
    // before the wheels and the step use the shapes.
    Flush();
    StepWheels(dt);
    for (Rigidbody* rb : bodies_) {
        if (!rb->physicsState().inBulletWorld) continue;
        btRigidBody* body = rb->physicsState().body.get();
        if (rb->isKinematic()) {
            rb->physicsState().preStepVelocity = rb->physicsState().kinematicVelocity;
            continue;
        }
        // Sleeping bodies are left alone. With dt 0.02, a drag of 0.5 scales the velocity by 0.99,
        // while a drag of 60 would give -0.2; the clamp to 0 stops the body instead of reversing
        // it.
        if (body->isActive()) {
            // Per-step damping as authored: v *= 1 - drag * dt.
            body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - rb->drag() * dt));
            body->setAngularVelocity(body->getAngularVelocity() *
                                     std::max(0.0f, 1.0f - rb->angularDrag() * dt));
        }
        // Taken after damping and before the solver changes the velocity through contacts.
        rb->physicsState().preStepVelocity = FromBt(body->getLinearVelocity());
    }
    // Zero substeps makes Bullet advance by exactly dt, without saving up time or interpolating
    // between steps.
    dynamics_->stepSimulation(dt, 0, dt);
    // The count rises before the callbacks run, so an object marked awake in a callback carries
    // the new number and stays awake through the next step.
    ++stepCount_;
    // Poses are written before contacts are scanned, so callbacks read transforms that match the
    // step just made.
    WriteBack();
    ScanContacts();
}

void PhysicsWorld::SleepStillStandalone() {
    size_t keep = 0;
    for (Collider* c : awake_) {
        // An object marked at count 7 is awake for that step; the count is then 8, and the next
        // call puts it to sleep. Entries that stay are packed to the front in their old order.
        if (c->physicsState().awakeUntil >= stepCount_) {
            awake_[keep++] = c;
            continue;
        }
        c->physicsState().awakeUntil = -1;
        if (c->physicsState().object) c->physicsState().object->setActivationState(ISLAND_SLEEPING);
    }
    awake_.resize(keep);
}

void PhysicsWorld::SyncStandalone() {
    for (Collider* c : colliders_) {
        // Colliders without a Bullet object of their own, and those already queued for a rebuild,
        // are skipped.
        if (!c->physicsState().object || c->physicsState().needsResolve) continue;
        const Transform* t = c->transform();
        // Checked apart from the signature, because a layer can change while the transform stays
        // still.
        if (LayerOf(c->gameObject()) != c->physicsState().builtLayer) {
            MarkShapeDirty(c);
            continue;
        }
        const uint64_t sig = ChainSignature(t, nullptr);
        if (sig == c->physicsState().signature) continue;
        c->physicsState().signature = sig;
        // A new scale or owner calls for a rebuild of the collider; a plain move only needs the
        // new pose below.
        if (t->lossyScale() != c->physicsState().builtScale || FindOwner(c) != c->physicsState().owner) {
            MarkShapeDirty(c);
            continue;
        }
        btCollisionObject* obj = c->physicsState().object.get();
        const btTransform pose = ColliderWorldPose(c, c->ShapeCenter());
        obj->setWorldTransform(pose);
        obj->setInterpolationWorldTransform(pose);
        // The constructor turned off the refresh of inactive objects, so the bounds are updated by
        // hand and are right even before the next step.
        dynamics_->updateSingleAabb(obj);
        // A moved fixed object stays awake for the step, so the bodies it now touches wake up.
        obj->setActivationState(ACTIVE_TAG);
        // A value of -1 means the collider is not in awake_; one still listed from earlier only
        // gets a later number.
        if (c->physicsState().awakeUntil < 0) awake_.push_back(c);
        c->physicsState().awakeUntil = stepCount_;
    }
}

void PhysicsWorld::SyncBodies(float dt) {
    for (Rigidbody* rb : bodies_) {
        if (!rb->physicsState().inBulletWorld || rb->physicsState().shapeDirty) continue;
        Transform* t = rb->transform();
        for (Collider* c : rb->physicsState().colliders) {
            if (c->physicsState().needsResolve) continue;
            if (ChainSignature(c->transform(), t) != c->physicsState().signature ||
                LayerOf(c->gameObject()) != c->physicsState().builtLayer)
                MarkShapeDirty(c);
        }
        btRigidBody* body = rb->physicsState().body.get();
        // The stored signature dates from the last write by this class, so a difference means that
        // other code moved the transform.
        const bool moved = ChainSignature(t, nullptr) != rb->physicsState().signature;
        if (!moved && !rb->physicsState().hasMove && !rb->physicsState().hasRotate) {
            // Without this reset a kinematic body that has stopped would keep reporting the speed
            // of its last move.
            if (rb->isKinematic()) rb->physicsState().kinematicVelocity = Vector3::zero();
            continue;
        }
        const btTransform& current = body->getCenterOfMassTransform();
        const Quaternion oldRot = FromBt(current.getRotation());
        // Bullet places a body at its centre of mass, the engine at the transform's origin.
        // Unrotated, with a comOffset of (0, -0.5, 0), a centre at height 1.5 gives a position at
        // height 2. Old values are copied now because current refers to the pose overwritten
        // below.
        const Vector3 oldPos = FromBt(current.getOrigin()) - oldRot * rb->physicsState().comOffset;
        Vector3 pos = moved ? t->position() : oldPos;
        Quaternion rot = moved ? t->rotation() : oldRot;
        // A requested move or rotation wins over an edited transform, each on its own, so a
        // rotation alone leaves the position as found.
        if (rb->physicsState().hasMove) pos = rb->physicsState().movePosition;
        if (rb->physicsState().hasRotate) rot = rb->physicsState().moveRotation;
        const btTransform pose = ToBt(pos + rot * rb->physicsState().comOffset, rot);
        body->setCenterOfMassTransform(pose);
        // Bullet works out a kinematic body's velocity from the gap between its interpolation pose
        // and its new pose, so the old one has to stay. For a dynamic body both are set, which
        // makes the change a plain jump.
        if (!rb->isKinematic()) body->setInterpolationWorldTransform(pose);
        if (rb->isKinematic())
            rb->physicsState().kinematicVelocity = dt > 0 ? (pos - oldPos) / dt : Vector3::zero();
        body->activate(true);
        // Without a request the transform already holds this pose and needs no write.
        if (rb->physicsState().hasMove || rb->physicsState().hasRotate) t->SetPositionAndRotation(pos, rot);
        rb->physicsState().hasMove = rb->physicsState().hasRotate = false;
        rb->physicsState().signature = ChainSignature(t, nullptr);
    }
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : bodies_) {
        // Kinematic bodies are skipped because their transform drives the body and not the
        // reverse.
        if (!rb->physicsState().inBulletWorld || rb->isKinematic()) continue;
        btRigidBody* body = rb->physicsState().body.get();
        if (!body->isActive()) continue;
        const btTransform& pose = body->getCenterOfMassTransform();
        const Quaternion rot = FromBt(pose.getRotation());
        Transform* t = rb->transform();
        t->SetPositionAndRotation(FromBt(pose.getOrigin()) - rot * rb->physicsState().comOffset, rot);
        // Recorded after the write, or the next SyncBodies would take the simulation's own result
        // for an outside move and wake the body again.
        rb->physicsState().signature = ChainSignature(t, nullptr);
    }
}

}  // namespace Engine
