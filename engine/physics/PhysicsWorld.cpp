#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace Engine {

using namespace BulletConvert;

namespace {

constexpr int kKindBody = 1;
constexpr int kKindCollider = 2;
// Rays and sweeps with no limit still need an end point.
constexpr float kLongestQuery = 100000.0f;
// Bodies slower than this (m/s, rad/s) for two seconds fall asleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Changes whenever a transform on the chain from `t` up to (not including) `stop` changes its local values or
// is re-parented: every step compares it instead of recomputing world poses.
uint64_t ChainSignature(const Transform* t, const Transform* stop) {
    uint64_t h = 0x243F6A8885A308D3ull;
    for (; t && t != stop; t = t->parent())
        h = Mix(h ^ (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t)) * 0x9E3779B97F4A7C15ull) ^
                (static_cast<uint64_t>(t->changeCount()) << 1));
    return h;
}

int LayerOf(const GameObject* go) {
    return std::clamp(go->layer, 0, 31);
}

template <class T>
void EraseValue(std::vector<T*>& v, T* value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

btTransform ColliderWorldPose(const Collider* c, const Vector3& center) {
    const Transform* t = c->transform();
    return ToBt(t->TransformPoint(center), t->rotation());
}

// Calls `message` on every component of the object, if it is active; components may come and go meanwhile.
template <class F>
void SendToObject(const Handle<GameObject>& target, F&& message) {
    GameObject* go = target.Get();
    if (!go || !go->activeInHierarchy()) return;
    std::vector<Handle<Component>> targets;
    targets.reserve(go->components().size());
    for (const auto& c : go->components()) targets.emplace_back(c.get());
    for (auto& h : targets) {
        Component* c = h.Get();
        if (!c) continue;
        try {
            message(c);
        } catch (const std::exception& e) {
            EngineLog::Error(std::string("Exception in ") + c->TypeName() + " physics callback on '" +
                             c->name() + "': " + e.what());
        } catch (...) {
            EngineLog::Error(std::string("Exception in ") + c->TypeName() + " physics callback");
        }
    }
}

}  // namespace

struct PhysicsWorld::ObjectInfo {
    Rigidbody* body = nullptr;     // the body itself, or the body a standalone trigger rides on
    Collider* collider = nullptr;  // set for standalone collider objects
    unsigned layers = 0;
    bool trigger = false;
    bool dynamic = false;
};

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

// ---- structure ----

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

// ---- queries ----

bool PhysicsWorld::Accepts(const Collider* c, const QueryFilter& filter) const {
    if (c->world_ != this) return false;
    if (!((static_cast<unsigned>(filter.layerMask) >> c->builtLayer_) & 1u)) return false;
    if (c->isTrigger_ && filter.triggers == QueryTriggerInteraction::Ignore) return false;
    return !filter.ignore || !c->transform()->IsChildOf(filter.ignore->transform());
}

bool PhysicsWorld::ObjectMayMatch(const btCollisionObject* obj, const QueryFilter& filter) const {
    const ObjectInfo info = Info(obj);
    if (!(info.layers & static_cast<unsigned>(filter.layerMask))) return false;
    if (info.collider) {
        if (info.trigger && filter.triggers == QueryTriggerInteraction::Ignore) return false;
        return !filter.ignore || !info.collider->transform()->IsChildOf(filter.ignore->transform());
    }
    return !filter.ignore || !info.body || !info.body->transform()->IsChildOf(filter.ignore->transform());
}

bool PhysicsWorld::RayStartsInside(const Collider* c, const Vector3& origin) const {
    if (!c->shape_ || !c->shape_->isConvex()) return false;
    btTransform pose;
    if (!ChildTransform(c, pose)) return false;
    btGjkEpaSolver2::sResults result;
    return btGjkEpaSolver2::SignedDistance(
               ToBt(origin), 0, static_cast<const btConvexShape*>(c->shape_.get()), pose, result) < 0;
}

void PhysicsWorld::KeepNearest(Collider* c, const RaycastHit& hit) {
    if (c->queryStamp_ == queryStamp_) {
        RaycastHit& old = scratchHits_[c->queryIndex_];
        if (hit.distance < old.distance) old = hit;
        return;
    }
    c->queryStamp_ = queryStamp_;
    c->queryIndex_ = static_cast<int>(scratchHits_.size());
    scratchHits_.push_back(hit);
}

namespace {
bool NearerHit(const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->Id().slot < b.collider->Id().slot;
}

float QueryLength(float maxDistance) {
    if (!(maxDistance > 0)) return 0.0f;
    return std::min(maxDistance, kLongestQuery);
}
}  // namespace

struct PhysicsWorld::RayCallback : btCollisionWorld::RayResultCallback {
    PhysicsWorld& world;
    const QueryFilter& filter;
    Vector3 origin;
    btVector3 from, to;
    float length;
    bool all;
    bool found = false;
    RaycastHit best;

    RayCallback(PhysicsWorld& w, const QueryFilter& f, const Vector3& o, const Vector3& end, float len,
                bool collectAll)
        : world(w), filter(f), origin(o), from(ToBt(o)), to(ToBt(end)), length(len), all(collectAll) {
        // Bullet's default ray test against convex shapes (sub-simplex) misses or drifts on large boxes, such
        // as a ground slab; the GJK form is exact enough for ground tests.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.ObjectMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world.ColliderAt(r.m_collisionObject, child);
        if (!c || !world.Accepts(c, filter) || world.RayStartsInside(c, origin)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit{FromBt(from.lerp(to, r.m_hitFraction)), FromBt(n).normalized(),
                       r.m_hitFraction * length, c};
        if (all) {
            world.KeepNearest(c, hit);
            return m_closestHitFraction;
        }
        best = hit;
        found = true;
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct PhysicsWorld::SweepCallback : btCollisionWorld::ConvexResultCallback {
    PhysicsWorld& world;
    const QueryFilter& filter;
    Vector3 origin, direction;
    float length;

    SweepCallback(PhysicsWorld& w, const QueryFilter& f, const Vector3& o, const Vector3& d, float len)
        : world(w), filter(f), origin(o), direction(d), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.ObjectMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world.ColliderAt(r.m_hitCollisionObject, child);
        if (!c || !world.Accepts(c, filter)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit{FromBt(r.m_hitPointLocal), FromBt(n).normalized(), r.m_hitFraction * length, c};
        world.KeepNearest(c, hit);
        return m_closestHitFraction;
    }
};

struct PhysicsWorld::OverlapCallback : btCollisionWorld::ContactResultCallback {
    PhysicsWorld& world;
    const QueryFilter& filter;
    const btCollisionObject* query;
    const Vector3* hitNormal;  // set when overlaps are collected as sweep hits

    OverlapCallback(PhysicsWorld& w, const QueryFilter& f, const btCollisionObject* q, const Vector3* normal)
        : world(w), filter(f), query(q), hitNormal(normal) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.ObjectMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Points within Bullet's contact margin are near misses, not overlaps.
        if (cp.getDistance() > 1e-4f) return 0;
        const bool queryFirst = w0->getCollisionObject() == query;
        const btCollisionObjectWrapper* other = queryFirst ? w1 : w0;
        // Compound children carry their collider on the shape; triangles of a mesh fall back to the object.
        auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
        if (!c) c = world.ColliderAt(other->getCollisionObject(), queryFirst ? index1 : index0);
        if (!c || c->queryStamp_ == world.queryStamp_ || !world.Accepts(c, filter)) return 0;
        if (hitNormal) {
            const btVector3& p = queryFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
            world.KeepNearest(c, RaycastHit{FromBt(p), *hitNormal, 0.0f, c});
        } else {
            c->queryStamp_ = world.queryStamp_;
            world.scratchColliders_.push_back(c);
        }
        return 0;
    }
};

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           RaycastHit* hit, const QueryFilter& filter) {
    Flush();
    const Vector3 d = direction.normalized();
    const float length = QueryLength(maxDistance);
    if (d == Vector3::zero() || length <= 0) return false;
    RayCallback cb(*this, filter, origin, origin + d * length, length, false);
    dynamics_->rayTest(cb.from, cb.to, cb);
    if (cb.found && hit) *hit = cb.best;
    return cb.found;
}

void PhysicsWorld::CollectRayHits(const Vector3& origin, const Vector3& direction, float maxDistance,
                                  const QueryFilter& filter) {
    Flush();
    scratchHits_.clear();
    ++queryStamp_;
    const Vector3 d = direction.normalized();
    const float length = QueryLength(maxDistance);
    if (d == Vector3::zero() || length <= 0) return;
    RayCallback cb(*this, filter, origin, origin + d * length, length, true);
    dynamics_->rayTest(cb.from, cb.to, cb);
    std::sort(scratchHits_.begin(), scratchHits_.end(), NearerHit);
}

const std::vector<RaycastHit>& PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                        float maxDistance, const QueryFilter& filter) {
    CollectRayHits(origin, direction, maxDistance, filter);
    return scratchHits_;
}

void PhysicsWorld::Sweep(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                         const QueryFilter& filter) {
    Flush();
    scratchHits_.clear();
    ++queryStamp_;
    const Vector3 d = direction.normalized();
    const float length = d == Vector3::zero() ? 0.0f : QueryLength(maxDistance);
    btSphereShape sphere(std::max(0.0f, radius));
    const Vector3 against = -d;
    Overlap(&sphere, origin, Quaternion::identity(), filter, &against);
    if (length > 0) {
        SweepCallback cb(*this, filter, origin, d, length);
        const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
        const btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * length));
        dynamics_->convexSweepTest(&sphere, from, to, cb);
    }
    std::sort(scratchHits_.begin(), scratchHits_.end(), NearerHit);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              float maxDistance, RaycastHit* hit, const QueryFilter& filter) {
    Sweep(origin, radius, direction, maxDistance, filter);
    if (scratchHits_.empty()) return false;
    if (hit) *hit = scratchHits_.front();
    return true;
}

const std::vector<RaycastHit>& PhysicsWorld::SphereCastAll(const Vector3& origin, float radius,
                                                           const Vector3& direction, float maxDistance,
                                                           const QueryFilter& filter) {
    Sweep(origin, radius, direction, maxDistance, filter);
    return scratchHits_;
}

void PhysicsWorld::Overlap(btCollisionShape* shape, const Vector3& center, const Quaternion& rotation,
                           const QueryFilter& filter, const Vector3* hitNormal) {
    btCollisionObject query;
    query.setCollisionShape(shape);
    query.setWorldTransform(ToBt(center, rotation));
    OverlapCallback cb(*this, filter, &query, hitNormal);
    dynamics_->contactTest(&query, cb);
}

const std::vector<Collider*>& PhysicsWorld::OverlapSphere(const Vector3& center, float radius,
                                                          const QueryFilter& filter) {
    Flush();
    scratchColliders_.clear();
    ++queryStamp_;
    btSphereShape sphere(std::max(0.0f, radius));
    Overlap(&sphere, center, Quaternion::identity(), filter, nullptr);
    return scratchColliders_;
}

const std::vector<Collider*>& PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                       const Quaternion& orientation,
                                                       const QueryFilter& filter) {
    Flush();
    scratchColliders_.clear();
    ++queryStamp_;
    const btVector3 half(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z));
    btBoxShape box(half);
    box.setMargin(std::min<btScalar>(0.04f, 0.2f * half[half.minAxis()]));
    Overlap(&box, center, orientation.normalized(), filter, nullptr);
    return scratchColliders_;
}

const std::vector<Collider*>& PhysicsWorld::OverlapCapsule(const Vector3& start, const Vector3& end,
                                                           float radius, const QueryFilter& filter) {
    Flush();
    scratchColliders_.clear();
    ++queryStamp_;
    const Vector3 axis = end - start;
    const float length = axis.magnitude();
    if (length < 1e-6f) {
        btSphereShape sphere(std::max(0.0f, radius));
        Overlap(&sphere, start, Quaternion::identity(), filter, nullptr);
    } else {
        btCapsuleShape capsule(std::max(0.0f, radius), length);
        Overlap(&capsule, (start + end) * 0.5f, Quaternion::FromToRotation(Vector3::up(), axis), filter,
                nullptr);
    }
    return scratchColliders_;
}

// ---- contacts and triggers ----

Collider* PhysicsWorld::ColliderAt(const btCollisionObject* obj, int childIndex) const {
    if (obj->getUserIndex() == kKindCollider) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() != kKindBody) return nullptr;
    const auto* rb = static_cast<const Rigidbody*>(obj->getUserPointer());
    const auto& list = rb->shapeColliders_;
    if (childIndex >= 0 && childIndex < static_cast<int>(list.size())) return list[childIndex];
    return list.size() == 1 ? list.front() : nullptr;
}

PhysicsWorld::ObjectInfo PhysicsWorld::Info(const btCollisionObject* obj) const {
    ObjectInfo info;
    if (obj->getUserIndex() == kKindBody) {
        auto* rb = static_cast<Rigidbody*>(obj->getUserPointer());
        info.body = rb;
        info.layers = rb->layerBits_;
        info.dynamic = !rb->isKinematic_;
    } else if (obj->getUserIndex() == kKindCollider) {
        auto* c = static_cast<Collider*>(obj->getUserPointer());
        info.collider = c;
        info.body = c->owner_;
        info.layers = 1u << c->builtLayer_;
        info.trigger = c->isTrigger_;
    }
    return info;
}

bool PhysicsWorld::MayPair(const btCollisionObject* a, const btCollisionObject* b) const {
    const ObjectInfo ia = Info(a), ib = Info(b);
    if (!ia.layers || !ib.layers) return false;
    if (ia.body && ia.body == ib.body) return false;
    if (!(ia.layers & CollideMask(ib.layers))) return false;
    if (ia.trigger || ib.trigger) return ia.body || ib.body;
    return ia.dynamic || ib.dynamic;
}

void PhysicsWorld::ScanContacts() {
    nextPairs_.clear();
    nextOrder_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            Collider* c0 = ColliderAt(m->getBody0(), p.m_index0);
            Collider* c1 = ColliderAt(m->getBody1(), p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool swap = c0->Id().slot > c1->Id().slot;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            const uint64_t key = (static_cast<uint64_t>(a->Id().slot) << 32) | b->Id().slot;
            auto [it, inserted] = nextPairs_.try_emplace(key);
            PairState& state = it->second;
            if (inserted) {
                state.key = key;
                state.a = a;
                state.b = b;
                state.ida = a->Id();
                state.idb = b->Id();
                state.trigger = a->isTrigger_ || b->isTrigger_;
                nextOrder_.push_back(key);
            }
            // The solver pushed body 0 along the normal on body 1.
            const Vector3 impulse = FromBt(p.m_normalWorldOnB * p.getAppliedImpulse());
            state.impulse += swap ? -impulse : impulse;
        }
    }
    enters_.clear();
    exits_.clear();
    for (uint64_t key : nextOrder_)
        if (!pairs_.count(key)) enters_.push_back(nextPairs_[key]);
    for (uint64_t key : pairOrder_)
        if (auto it = pairs_.find(key); it != pairs_.end() && !nextPairs_.count(key))
            exits_.push_back(it->second);
    pairs_.swap(nextPairs_);
    pairOrder_.swap(nextOrder_);
    if (Application::isQuitting()) return;
    // Callbacks may add or remove colliders (and so end pairs); each entry is checked again before its call.
    std::vector<PairState> exits, enters;
    exits.swap(exits_);
    enters.swap(enters_);
    for (const PairState& p : exits) DispatchPair(p, false);
    for (const PairState& p : enters)
        if (pairs_.count(p.key)) DispatchPair(p, true);
    exits.clear();
    enters.clear();
    exits_.swap(exits);
    enters_.swap(enters);
}

void PhysicsWorld::EndPairsOf(Collider* c, bool notify) {
    if (pairs_.empty()) return;
    std::vector<PairState> ended;
    for (uint64_t key : pairOrder_) {
        auto it = pairs_.find(key);
        if (it == pairs_.end() || (it->second.a != c && it->second.b != c)) continue;
        ended.push_back(it->second);
        pairs_.erase(it);
    }
    if (notify)
        for (const PairState& p : ended) DispatchPair(p, false);
}

void PhysicsWorld::DispatchPair(const PairState& p, bool enter) {
    if (!Object::IsAlive(p.ida) || !Object::IsAlive(p.idb)) return;
    Collider* a = p.a;
    Collider* b = p.b;
    const Handle<Rigidbody> bodyA = a->owner_, bodyB = b->owner_;
    const Handle<GameObject> objA = a->gameObject(), objB = b->gameObject();
    const Handle<GameObject> carrierA =
        bodyA && bodyA->gameObject() != a->gameObject() ? bodyA->gameObject() : nullptr;
    const Handle<GameObject> carrierB =
        bodyB && bodyB->gameObject() != b->gameObject() ? bodyB->gameObject() : nullptr;
    // A callback may destroy either side on the spot; the rest of the pair's messages then have no subject.
    const auto intact = [&] {
        return Object::IsAlive(p.ida) && Object::IsAlive(p.idb) &&
               bodyA.WasSet() == static_cast<bool>(bodyA) && bodyB.WasSet() == static_cast<bool>(bodyB);
    };
    const Handle<GameObject>* sides[4] = {&objA, &carrierA, &objB, &carrierB};
    if (p.trigger) {
        for (int i = 0; i < 4 && intact(); ++i) {
            Collider* other = i < 2 ? b : a;
            SendToObject(*sides[i],
                         [&](Component* c) { enter ? c->OnTriggerEnter(other) : c->OnTriggerExit(other); });
        }
        return;
    }
    const Vector3 va = bodyA ? bodyA->preStepVelocity_ : Vector3::zero();
    const Vector3 vb = bodyB ? bodyB->preStepVelocity_ : Vector3::zero();
    const Collision forA{b, bodyB.Get(), va - vb, enter ? p.impulse : Vector3::zero()};
    const Collision forB{a, bodyA.Get(), vb - va, enter ? -p.impulse : Vector3::zero()};
    for (int i = 0; i < 4 && intact(); ++i) {
        const Collision& record = i < 2 ? forA : forB;
        SendToObject(*sides[i],
                     [&](Component* c) { enter ? c->OnCollisionEnter(record) : c->OnCollisionExit(record); });
    }
}

}  // namespace Engine
