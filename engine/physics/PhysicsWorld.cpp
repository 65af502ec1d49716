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
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world->MayPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

PhysicsWorld::PhysicsWorld() {
    matrix_.fill(0xFFFFFFFFu);
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          configuration_.get());
    dynamics_->setGravity(ToBt(gravity_));
    // Fixed objects are updated when they move; only awake bodies need their bounds refreshed every step.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    auto filter = std::make_unique<PairFilterCallback>();
    filter->world = this;
    dynamics_->getPairCache()->setOverlapFilterCallback(filter.get());
    pairFilter_ = std::move(filter);
    gCompoundChildShapePairCallback = &PhysicsWorld::ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &PhysicsWorld::ChildShapesMayCollide;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive nothing here normally; anything still registered is cut loose without callbacks.
    for (Collider* c : colliders_) {
        if (c->object_) dynamics_->removeCollisionObject(c->object_.get());
        c->object_.reset();
        c->shape_.reset();
        c->world_ = nullptr;
        c->owner_ = nullptr;
        c->inCompound_ = false;
    }
    for (Rigidbody* rb : bodies_) {
        if (rb->inBulletWorld_) dynamics_->removeRigidBody(rb->body_.get());
        rb->body_.reset();
        rb->shape_.reset();
        rb->colliders_.clear();
        rb->shapeColliders_.clear();
        rb->world_ = nullptr;
        rb->inBulletWorld_ = false;
    }
    for (WheelCollider* w : wheels_) {
        w->world_ = nullptr;
        w->body_ = nullptr;
    }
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
    for (Rigidbody* rb : bodies_) {
        if (rb->isKinematic_) continue;
        rb->body_->setGravity(ToBt(gravity));
        rb->body_->activate(true);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
    if (ignore) {
        matrix_[layerA] &= ~(1u << layerB);
        matrix_[layerB] &= ~(1u << layerA);
    } else {
        matrix_[layerA] |= 1u << layerB;
        matrix_[layerB] |= 1u << layerA;
    }
    // Existing pairs were filtered with the old matrix: put every object through the filter again.
    Flush();
    std::vector<btCollisionObject*> all;
    for (int i = 0; i < dynamics_->getNumCollisionObjects(); ++i)
        all.push_back(dynamics_->getCollisionObjectArray()[i]);
    for (btCollisionObject* obj : all) ReAdd(obj);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    return !LayersCollide(layerA, layerB);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return (matrix_[layerA] >> layerB) & 1u;
}

unsigned PhysicsWorld::CollideMask(unsigned layerBits) const {
    unsigned mask = 0;
    for (int i = 0; layerBits; ++i, layerBits >>= 1)
        if (layerBits & 1u) mask |= matrix_[i];
    return mask;
}

bool PhysicsWorld::ChildShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ca = static_cast<const Collider*>(a->getUserPointer());
    auto* cb = static_cast<const Collider*>(b->getUserPointer());
    if (!ca || !cb || !ca->world_) return true;
    return ca->world_->LayersCollide(ca->builtLayer_, cb->builtLayer_);
}

void PhysicsWorld::ReAdd(btCollisionObject* obj) {
    if (btRigidBody* body = btRigidBody::upcast(obj)) {
        dynamics_->removeRigidBody(body);
        dynamics_->addRigidBody(body);
        if (!body->isStaticOrKinematicObject()) body->setGravity(ToBt(gravity_));
        body->activate(true);
    } else {
        dynamics_->removeCollisionObject(obj);
        dynamics_->addCollisionObject(obj);
        if (auto* c = static_cast<Collider*>(obj->getUserPointer());
            c && obj->getUserIndex() == kKindCollider) {
            obj->setActivationState(ACTIVE_TAG);
            if (c->awakeUntil_ < stepCount_) awake_.push_back(c);
            c->awakeUntil_ = stepCount_;
        }
    }
}

// ---- registration ----

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->world_) return;
    c->world_ = this;
    c->index_ = static_cast<int>(colliders_.size());
    colliders_.push_back(c);
    c->needsResolve_ = true;
    pendingResolve_.push_back(c);
    structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider* c, bool notify) {
    if (c->world_ != this) return;
    DetachCollider(c);
    const int i = c->index_;
    colliders_[i] = colliders_.back();
    colliders_[i]->index_ = i;
    colliders_.pop_back();
    if (c->needsResolve_) EraseValue(pendingResolve_, c);
    if (c->awakeUntil_ >= 0) EraseValue(awake_, c);
    c->awakeUntil_ = -1;
    c->needsResolve_ = false;
    c->index_ = -1;
    // The pairs end now, while the collider still exists for the callbacks.
    EndPairsOf(c, notify && !Application::isQuitting());
    c->world_ = nullptr;
    c->owner_ = nullptr;
}

void PhysicsWorld::MarkShapeDirty(Collider* c) {
    c->shapeDirty_ = true;
    if (!c->needsResolve_) {
        c->needsResolve_ = true;
        pendingResolve_.push_back(c);
    }
    structureDirty_ = true;
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->world_) return;
    rb->world_ = this;
    rb->index_ = static_cast<int>(bodies_.size());
    bodies_.push_back(rb);
    rb->shape_ = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, rb->shape_.get(), btVector3(1, 1, 1));
    rb->body_ = std::make_unique<btRigidBody>(info);
    rb->body_->setUserIndex(kKindBody);
    rb->body_->setUserPointer(rb);
    rb->body_->setWorldTransform(ToBt(rb->transform()->position(), rb->transform()->rotation()));
    rb->body_->setLinearVelocity(ToBt(rb->velocity_));
    rb->body_->setAngularVelocity(ToBt(rb->angularVelocity_));
    rb->colliders_.clear();
    rb->shapeColliders_.clear();
    rb->inBulletWorld_ = false;
    rb->shapeDirty_ = false;
    MarkBodyDirty(rb);
    MarkSubtreeForResolve(rb->gameObject());
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (rb->world_ != this) return;
    btRigidBody* body = rb->body_.get();
    rb->velocity_ = rb->isKinematic_ ? Vector3::zero() : FromBt(body->getLinearVelocity());
    rb->angularVelocity_ = rb->isKinematic_ ? Vector3::zero() : FromBt(body->getAngularVelocity());
    if (rb->inBulletWorld_) {
        WakeTouching(body);
        dynamics_->removeRigidBody(body);
    }
    rb->inBulletWorld_ = false;
    rb->body_.reset();
    rb->shape_.reset();
    // Its colliders go back to being fixed objects; triggers riding on it look for another carrier.
    for (Collider* c : rb->colliders_) {
        c->inCompound_ = false;
        c->shape_.reset();
        c->owner_ = nullptr;
        if (!c->needsResolve_) {
            c->needsResolve_ = true;
            pendingResolve_.push_back(c);
        }
    }
    rb->colliders_.clear();
    rb->shapeColliders_.clear();
    for (Collider* c : colliders_)
        if (c->owner_ == rb) {
            c->owner_ = nullptr;
            MarkShapeDirty(c);
        }
    for (WheelCollider* w : wheels_)
        if (w->body_ == rb) {
            w->body_ = nullptr;
            w->needsResolve_ = true;
            w->grounded_ = false;
        }
    const int i = rb->index_;
    bodies_[i] = bodies_.back();
    bodies_[i]->index_ = i;
    bodies_.pop_back();
    EraseValue(dirtyBodies_, rb);
    rb->shapeDirty_ = false;
    rb->index_ = -1;
    rb->world_ = nullptr;
    structureDirty_ = true;
}

void PhysicsWorld::MarkBodyDirty(Rigidbody* rb) {
    if (!rb->shapeDirty_) {
        rb->shapeDirty_ = true;
        dirtyBodies_.push_back(rb);
    }
    structureDirty_ = true;
}

void PhysicsWorld::AddWheel(WheelCollider* w) {
    if (w->world_) return;
    w->world_ = this;
    w->index_ = static_cast<int>(wheels_.size());
    wheels_.push_back(w);
    w->needsResolve_ = true;
    w->body_ = nullptr;
    structureDirty_ = true;
}

void PhysicsWorld::RemoveWheel(WheelCollider* w) {
    if (w->world_ != this) return;
    const int i = w->index_;
    wheels_[i] = wheels_.back();
    wheels_[i]->index_ = i;
    wheels_.pop_back();
    w->index_ = -1;
    w->world_ = nullptr;
    w->body_ = nullptr;
}

void PhysicsWorld::MarkSubtreeForResolve(GameObject* root) {
    for (Collider* c : root->GetComponentsInChildren<Collider>(true))
        if (c->world_ == this) MarkShapeDirty(c);
    for (WheelCollider* w : root->GetComponentsInChildren<WheelCollider>(true))
        if (w->world_ == this) w->needsResolve_ = true;
    structureDirty_ = true;
}

// ---- stepping ----

void PhysicsWorld::OnFixedStep(float dt) {
    SleepStillStandalone();
    Flush();
    SyncStandalone();
    SyncBodies(dt);
    Flush();
    StepWheels(dt);
    for (Rigidbody* rb : bodies_) {
        if (!rb->inBulletWorld_) continue;
        btRigidBody* body = rb->body_.get();
        if (rb->isKinematic_) {
            rb->preStepVelocity_ = rb->kinematicVelocity_;
            continue;
        }
        if (body->isActive()) {
            // Per-step damping as authored: v *= 1 - drag * dt.
            body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - rb->drag_ * dt));
            body->setAngularVelocity(body->getAngularVelocity() *
                                     std::max(0.0f, 1.0f - rb->angularDrag_ * dt));
        }
        rb->preStepVelocity_ = FromBt(body->getLinearVelocity());
    }
    dynamics_->stepSimulation(dt, 0, dt);
    ++stepCount_;
    WriteBack();
    ScanContacts();
}

void PhysicsWorld::SleepStillStandalone() {
    size_t keep = 0;
    for (Collider* c : awake_) {
        if (c->awakeUntil_ >= stepCount_) {
            awake_[keep++] = c;
            continue;
        }
        c->awakeUntil_ = -1;
        if (c->object_) c->object_->setActivationState(ISLAND_SLEEPING);
    }
    awake_.resize(keep);
}

void PhysicsWorld::SyncStandalone() {
    for (Collider* c : colliders_) {
        if (!c->object_ || c->needsResolve_) continue;
        const Transform* t = c->transform();
        if (LayerOf(c->gameObject()) != c->builtLayer_) {
            MarkShapeDirty(c);
            continue;
        }
        const uint64_t sig = ChainSignature(t, nullptr);
        if (sig == c->signature_) continue;
        c->signature_ = sig;
        if (t->lossyScale() != c->builtScale_ || FindOwner(c) != c->owner_) {
            MarkShapeDirty(c);
            continue;
        }
        btCollisionObject* obj = c->object_.get();
        const btTransform pose = ColliderWorldPose(c, c->ShapeCenter());
        obj->setWorldTransform(pose);
        obj->setInterpolationWorldTransform(pose);
        dynamics_->updateSingleAabb(obj);
        // A moved fixed object stays awake for the step, so the bodies it now touches wake up.
        obj->setActivationState(ACTIVE_TAG);
        if (c->awakeUntil_ < 0) awake_.push_back(c);
        c->awakeUntil_ = stepCount_;
    }
}

void PhysicsWorld::SyncBodies(float dt) {
    for (Rigidbody* rb : bodies_) {
        if (!rb->inBulletWorld_ || rb->shapeDirty_) continue;
        Transform* t = rb->transform();
        for (Collider* c : rb->colliders_) {
            if (c->needsResolve_) continue;
            if (ChainSignature(c->transform(), t) != c->signature_ ||
                LayerOf(c->gameObject()) != c->builtLayer_)
                MarkShapeDirty(c);
        }
        btRigidBody* body = rb->body_.get();
        const bool moved = ChainSignature(t, nullptr) != rb->signature_;
        if (!moved && !rb->hasMove_ && !rb->hasRotate_) {
            if (rb->isKinematic_) rb->kinematicVelocity_ = Vector3::zero();
            continue;
        }
        const btTransform& current = body->getCenterOfMassTransform();
        const Quaternion oldRot = FromBt(current.getRotation());
        const Vector3 oldPos = FromBt(current.getOrigin()) - oldRot * rb->comOffset_;
        Vector3 pos = moved ? t->position() : oldPos;
        Quaternion rot = moved ? t->rotation() : oldRot;
        if (rb->hasMove_) pos = rb->movePosition_;
        if (rb->hasRotate_) rot = rb->moveRotation_;
        const btTransform pose = ToBt(pos + rot * rb->comOffset_, rot);
        body->setCenterOfMassTransform(pose);
        if (!rb->isKinematic_) body->setInterpolationWorldTransform(pose);
        if (rb->isKinematic_) rb->kinematicVelocity_ = dt > 0 ? (pos - oldPos) / dt : Vector3::zero();
        body->activate(true);
        if (rb->hasMove_ || rb->hasRotate_) t->SetPositionAndRotation(pos, rot);
        rb->hasMove_ = rb->hasRotate_ = false;
        rb->signature_ = ChainSignature(t, nullptr);
    }
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->inBulletWorld_ || rb->isKinematic_) continue;
        btRigidBody* body = rb->body_.get();
        if (!body->isActive()) continue;
        const btTransform& pose = body->getCenterOfMassTransform();
        const Quaternion rot = FromBt(pose.getRotation());
        Transform* t = rb->transform();
        t->SetPositionAndRotation(FromBt(pose.getOrigin()) - rot * rb->comOffset_, rot);
        rb->signature_ = ChainSignature(t, nullptr);
    }
}

}  // namespace Engine
