// Collision and trigger pairs: found after each step, compared with the last step's, reported enter, stay and
// exit.
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorldInternal.h"

namespace Engine {

using namespace BulletConvert;
using namespace PhysicsInternal;

// Finds the collider behind one side of a contact. An object of the collider kind points to it
// directly; a body's object points to the Rigidbody, and the child index picks from
// shapeColliders, so that list must stay in the shape's child order.
Collider* PhysicsWorld::ColliderAt(const btCollisionObject* obj, int childIndex) const {
    if (obj->getUserIndex() == kKindCollider) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() != kKindBody) return nullptr;
    const auto* rb = static_cast<const Rigidbody*>(obj->getUserPointer());
    const auto& list = rb->physicsState().shapeColliders;
    if (childIndex >= 0 && childIndex < static_cast<int>(list.size())) return list[childIndex];
    // Without a usable index, a lone collider is still certain. With several the side is
    // ambiguous, and null makes ScanContacts skip the point.
    return list.size() == 1 ? list.front() : nullptr;
}

PhysicsWorld::ObjectInfo PhysicsWorld::Info(const btCollisionObject* obj) const {
    ObjectInfo info;
    if (obj->getUserIndex() == kKindBody) {
        auto* rb = static_cast<Rigidbody*>(obj->getUserPointer());
        info.body = rb;
        info.layers = rb->physicsState().layerBits;
        info.dynamic = !rb->isKinematic();
    } else if (obj->getUserIndex() == kKindCollider) {
        auto* c = static_cast<Collider*>(obj->getUserPointer());
        info.collider = c;
        // A trigger riding on a body reports that body, which lets MayPair reject overlaps with
        // its own carrier.
        info.body = c->physicsState().owner;
        info.layers = 1u << c->physicsState().builtLayer;
        info.trigger = c->isTrigger();
    }
    return info;
}

// Decides whether two objects may pair. Objects of the same body do not, and their layers must be
// allowed to meet. A trigger then needs a body on either side, kinematic or not, while a solid
// pair needs a dynamic side, so two kinematic bodies are left out.
bool PhysicsWorld::MayPair(const btCollisionObject* a, const btCollisionObject* b) const {
    const ObjectInfo ia = Info(a), ib = Info(b);
    if (!ia.layers || !ib.layers) return false;
    if (ia.body && ia.body == ib.body) return false;
    if (!(ia.layers & CollideMask(ib.layers))) return false;
    if (ia.trigger || ib.trigger) return ia.body || ib.body;
    return ia.dynamic || ib.dynamic;
}

// Rebuilds the touching pairs from Bullet's manifolds, compares them with pairs_ and sends exits
// before enters. On entry nextPairs_ still holds an older set; its map nodes go to spareNodes_ for
// reuse, which spares allocations while contacts persist.
void PhysicsWorld::ScanContacts() {
    while (!nextPairs_.empty()) spareNodes_.push_back(nextPairs_.extract(nextPairs_.begin()));
    nextOrder_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // Bullet keeps a manifold while two bounding boxes overlap, so one without points is not a
        // touch.
        if (points == 0) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            Collider* c0 = ColliderAt(m->getBody0(), p.m_index0);
            Collider* c1 = ColliderAt(m->getBody1(), p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // Sorting by slot gives a pair one key whichever way Bullet lists it: slots 7 and 3 in
            // either order give a = 3, b = 7 and the key (3 << 32) | 7.
            const bool swap = c0->Id().slot > c1->Id().slot;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            const uint64_t key = (static_cast<uint64_t>(a->Id().slot) << 32) | b->Id().slot;
            auto it = nextPairs_.find(key);
            const bool inserted = it == nextPairs_.end();
            if (inserted) {
                if (spareNodes_.empty()) {
                    it = nextPairs_.try_emplace(key).first;
                } else {
                    auto node = std::move(spareNodes_.back());
                    spareNodes_.pop_back();
                    node.key() = key;
                    // A reused node still carries an old pair, whose impulse would otherwise be
                    // added to this one's.
                    node.mapped() = PairState{};
                    it = nextPairs_.insert(std::move(node)).position;
                }
            }
            PairState& state = it->second;
            if (inserted) {
                state.key = key;
                state.a = a;
                state.b = b;
                state.ida = a->Id();
                state.idb = b->Id();
                state.trigger = a->isTrigger() || b->isTrigger();
                nextOrder_.push_back(key);
            }
            // The solver pushed body 0 along the normal on body 1.
            const Vector3 impulse = FromBt(p.m_normalWorldOnB * p.getAppliedImpulse());
            // Summed over all points of the pair, as felt by a. When a is body 1, the sign flips.
            state.impulse += swap ? -impulse : impulse;
        }
    }
    enters_.clear();
    exits_.clear();
    // A pair found in both maps is ongoing and gets no message. Both lists must be filled before
    // the swap, while the old and new sets can still be told apart.
    for (uint64_t key : nextOrder_)
        if (!pairs_.count(key)) enters_.push_back(nextPairs_[key]);
    // EndPairsOf erases from pairs_ but leaves the key in pairOrder_, hence the lookup.
    for (uint64_t key : pairOrder_)
        if (auto it = pairs_.find(key); it != pairs_.end() && !nextPairs_.count(key))
            exits_.push_back(it->second);
    // Swapped before any callback runs, so an EndPairsOf call from inside one works on the new
    // set.
    pairs_.swap(nextPairs_);
    pairOrder_.swap(nextOrder_);
    if (Application::isQuitting()) return;
    // Callbacks may add or remove colliders (and so end pairs); each entry is checked again before its call.
    std::vector<PairState> exits, enters;
    // Moved into locals so that a callback cannot change the lists being walked. They are handed
    // back empty at the end to keep their capacity.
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

// Ends each pair that involves c. The pairs leave the map before any exit is sent, so a callback
// that leads back here does not find them again. With notify false they vanish silently.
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

// Sends one enter or exit to both sides: to each collider's own object and, if its body sits on
// another object, to that one too.
void PhysicsWorld::DispatchPair(const PairState& p, bool enter) {
    if (!Object::IsAlive(p.ida) || !Object::IsAlive(p.idb)) return;
    Collider* a = p.a;
    Collider* b = p.b;
    const Handle<Rigidbody> bodyA = a->physicsState().owner, bodyB = b->physicsState().owner;
    const Handle<GameObject> objA = a->gameObject(), objB = b->gameObject();
    // Stays null when the body is on the collider's own object, which would otherwise hear the
    // message twice.
    const Handle<GameObject> carrierA =
        bodyA && bodyA->gameObject() != a->gameObject() ? bodyA->gameObject() : nullptr;
    const Handle<GameObject> carrierB =
        bodyB && bodyB->gameObject() != b->gameObject() ? bodyB->gameObject() : nullptr;
    // A callback may destroy either side on the spot; the rest of the pair's messages then have no subject.
    const auto intact = [&] {
        // A body that was there at the start but no longer resolves breaks the pair; a side that
        // never had one compares false with false and passes.
        return Object::IsAlive(p.ida) && Object::IsAlive(p.idb) &&
               bodyA.WasSet() == static_cast<bool>(bodyA) && bodyB.WasSet() == static_cast<bool>(bodyB);
    };
    // Entries 0 and 1 belong to side a, 2 and 3 to side b; the i < 2 tests below depend on this
    // order.
    const Handle<GameObject>* sides[4] = {&objA, &carrierA, &objB, &carrierB};
    if (p.trigger) {
        for (int i = 0; i < 4 && intact(); ++i) {
            Collider* other = i < 2 ? b : a;
            SendToObject(*sides[i],
                         [&](Component* c) { enter ? c->OnTriggerEnter(other) : c->OnTriggerExit(other); });
        }
        return;
    }
    const Vector3 va = bodyA ? bodyA->physicsState().preStepVelocity : Vector3::zero();
    const Vector3 vb = bodyB ? bodyB->physicsState().preStepVelocity : Vector3::zero();
    // The two records mirror each other: with va = (5, 0, 0) and vb zero, a hears (5, 0, 0) and b
    // hears (-5, 0, 0). An exit carries no impulse.
    const Collision forA{b, bodyB.Get(), va - vb, enter ? p.impulse : Vector3::zero()};
    const Collision forB{a, bodyA.Get(), vb - va, enter ? -p.impulse : Vector3::zero()};
    for (int i = 0; i < 4 && intact(); ++i) {
        const Collision& record = i < 2 ? forA : forB;
        SendToObject(*sides[i],
                     [&](Component* c) { enter ? c->OnCollisionEnter(record) : c->OnCollisionExit(record); });
    }
}

}  // namespace Engine
