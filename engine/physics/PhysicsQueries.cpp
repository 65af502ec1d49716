// Rays, sphere sweeps and overlaps against the world, through the filter of layers, triggers and ignored
// hierarchies.
#include "engine/core/FrameProfiler.h"
#include "engine/physics/PhysicsWorldInternal.h"

namespace Engine {

using namespace BulletConvert;
using namespace PhysicsInternal;

// Each query first brings the Bullet objects up to date with Flush, clears its scratch list and
// raises queryStamp_, then lets Bullet report contacts to a callback. The callbacks screen twice:
// ObjectMayMatch rejects whole Bullet objects cheaply, then Accepts judges the single collider
// that was hit. A collider whose stamp equals queryStamp_ is already in the results, which keeps
// duplicates out without a search. The returned lists are the world's own scratch vectors, so
// their contents last only until the next query that fills the same one.
bool PhysicsWorld::Accepts(const Collider* c, const QueryFilter& filter) const {
    if (c->physicsState().world != this) return false;
    if (!((static_cast<unsigned>(filter.layerMask) >> c->physicsState().builtLayer) & 1u)) return false;
    if (c->isTrigger() && filter.triggers == QueryTriggerInteraction::Ignore) return false;
    return !filter.ignore || !c->transform()->IsChildOf(filter.ignore->transform());
}

// A coarse test on the whole object, which may let through more than Accepts does. A body's
// compound can mix colliders of several layers, so one matching bit is enough here. If the ignored
// transform sits below the body, the body passes and Accepts drops the ignored colliders one by
// one.
bool PhysicsWorld::ObjectMayMatch(const btCollisionObject* obj, const QueryFilter& filter) const {
    const ObjectInfo info = Info(obj);
    if (!(info.layers & static_cast<unsigned>(filter.layerMask))) return false;
    if (info.collider) {
        if (info.trigger && filter.triggers == QueryTriggerInteraction::Ignore) return false;
        return !filter.ignore || !info.collider->transform()->IsChildOf(filter.ignore->transform());
    }
    return !filter.ignore || !info.body || !info.body->transform()->IsChildOf(filter.ignore->transform());
}

// Holds one hit per collider, since Bullet can report the same one several times, for instance
// once per triangle. queryIndex points into scratchHits_ and holds only until the list is sorted,
// so every call has to come before the sort.
void PhysicsWorld::KeepNearest(Collider* c, const RaycastHit& hit) {
    if (c->physicsState().queryStamp == queryStamp_) {
        RaycastHit& old = scratchHits_[c->physicsState().queryIndex];
        if (hit.distance < old.distance) old = hit;
        return;
    }
    c->physicsState().queryStamp = queryStamp_;
    c->physicsState().queryIndex = static_cast<int>(scratchHits_.size());
    scratchHits_.push_back(hit);
}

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
        // For a compound this index names the child that was hit; without shape info, -1 leaves
        // ColliderAt only the object to go by.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world.ColliderAt(r.m_hitCollisionObject, child);
        // Returning the unchanged fraction leaves the sweep at full length, so colliders behind
        // this one are still reported.
        if (!c || !world.Accepts(c, filter)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The distance is how far the sphere's centre travelled, not how far away the contact
        // point is: fraction 0.25 of a length of 10 gives 2.5.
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
        // Bullet may pass the pair in either order, so the side that isn't the query object has to
        // be found for each contact.
        const bool queryFirst = w0->getCollisionObject() == query;
        const btCollisionObjectWrapper* other = queryFirst ? w1 : w0;
        // Compound children carry their collider on the shape; triangles of a mesh fall back to the object.
        auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
        if (!c) c = world.ColliderAt(other->getCollisionObject(), queryFirst ? index1 : index0);
        // The stamp test comes before Accepts because a collider usually yields several contact
        // points, and only the first needs the full filter.
        if (!c || c->physicsState().queryStamp == world.queryStamp_ || !world.Accepts(c, filter)) return 0;
        if (hitNormal) {
            // Picks the contact point on the other collider's surface rather than the one on the
            // query shape.
            const btVector3& p = queryFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
            world.KeepNearest(c, RaycastHit{FromBt(p), *hitNormal, 0.0f, c});
        } else {
            c->physicsState().queryStamp = world.queryStamp_;
            world.scratchColliders_.push_back(c);
        }
        return 0;
    }
};

// Collects the nearest hit of every accepted collider, sorted, for both sphere casts. A zero
// direction gives length 0, which leaves just the overlap test at the origin.
void PhysicsWorld::Sweep(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                         const QueryFilter& filter) {
    Flush();
    scratchHits_.clear();
    ++queryStamp_;
    const Vector3 d = direction.normalized();
    const float length = d == Vector3::zero() ? 0.0f : QueryLength(maxDistance);
    btSphereShape sphere(std::max(0.0f, radius));
    const Vector3 against = -d;
    // Colliders the sphere already touches at the start get a hit at distance 0, facing against
    // the motion. The sweep below can't replace it, because KeepNearest wants a strictly smaller
    // distance.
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
    // Even a single cast gathers and sorts all hits, so it overwrites the list an earlier
    // SphereCastAll or RaycastAll returned.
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

// The caller clears the scratch list and raises queryStamp_ beforehand. The query object is never
// added to the world; it and the shape only have to live through contactTest. With a hitNormal the
// results go to scratchHits_, without one to scratchColliders_.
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
    TOLVARAN_PROFILE_COUNT("sphereOverlaps", 1);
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
    TOLVARAN_PROFILE_COUNT("boxOverlaps", 1);
    Flush();
    scratchColliders_.clear();
    ++queryStamp_;
    const btVector3 half(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z));
    btBoxShape box(half);
    // Bullet takes the margin out of the half extents, so a fixed 0.04 would leave no core in a
    // very thin box. A smallest half extent of 0.05 gets a margin of 0.01, while 0.5 keeps 0.04.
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
    // Points this close together give no usable axis to rotate to, so the capsule becomes a
    // sphere.
    if (length < 1e-6f) {
        btSphereShape sphere(std::max(0.0f, radius));
        Overlap(&sphere, start, Quaternion::identity(), filter, nullptr);
    } else {
        // Bullet's capsule height runs between the cap centres, so start and end are those
        // centres. From (0,0,0) to (0,2,0) with radius 0.5, the capsule spans y from -0.5 to 2.5.
        // It is built along y, hence the rotation from up to the axis.
        btCapsuleShape capsule(std::max(0.0f, radius), length);
        Overlap(&capsule, (start + end) * 0.5f, Quaternion::FromToRotation(Vector3::up(), axis), filter,
                nullptr);
    }
    return scratchColliders_;
}

}  // namespace Engine
