// Rays against the world. Boxes, spheres and capsules are met with exact closed-form tests in the shape's own
// frame; triangle meshes go through Bullet's triangle ray test (exact too), and only convex hulls take
// Bullet's convex cast.
//
// Why not Bullet's convex cast for everything: its default (sub-simplex) cast stops at an absolute tolerance
// after a fixed number of iterations, and on a box its support points are the corners. On a 200 x 1 x 200
// ground slab a short downward ray lands up to 2.5 cm off the top face (the error grows with the square of
// the half extents: 1e-5 at 1, 4e-4 at 10, 2.5e-2 at 100), and at 2,000 across most such rays miss. Neither
// the margin nor the ray's length changes that. Its GJK cast is exact on that slab but misses the same rays
// when the box has no margin, and costs several times the closed-form test.
#include "engine/core/FrameProfiler.h"
#include "engine/physics/PhysicsWorldInternal.h"

namespace Engine {

using namespace BulletConvert;
using namespace PhysicsInternal;

namespace {

enum class RayMeets { Miss, Hit, StartsInside };

struct PrimitiveHit {
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};  // in the shape's frame
};

// The segment from + t (to - from), t in [0, 1], against the box of half extents `half` centred at the
// origin. A start on the surface is outside (the ray meets it at 0).
RayMeets RayBox(const btVector3& from, const btVector3& to, const btVector3& half, PrimitiveHit& out) {
    const btVector3 d = to - from;
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(from[i]) >= half[i]) inside = false;
        if (d[i] == 0) {
            if (std::fabs(from[i]) > half[i]) return RayMeets::Miss;
            continue;
        }
        btScalar t0 = (-half[i] - from[i]) / d[i], t1 = (half[i] - from[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        exit = std::min(exit, t1);
    }
    if (inside) return RayMeets::StartsInside;
    if (axis < 0 || enter > exit || exit < 0 || enter > 1) return RayMeets::Miss;
    out.fraction = std::max<btScalar>(0, enter);
    out.normal.setZero();
    out.normal[axis] = d[axis] > 0 ? -1 : 1;
    return RayMeets::Hit;
}

// The segment against the sphere of `radius` centred at `center`.
RayMeets RaySphere(const btVector3& from, const btVector3& to, const btVector3& center, btScalar radius,
                   PrimitiveHit& out) {
    const btVector3 d = to - from, m = from - center;
    const btScalar c = m.length2() - radius * radius;
    if (c < 0) return RayMeets::StartsInside;
    const btScalar a = d.length2(), b = m.dot(d);
    // Outside or on the surface and moving away.
    if (a == 0 || b > 0) return RayMeets::Miss;
    const btScalar disc = b * b - a * c;
    if (disc < 0) return RayMeets::Miss;
    const btScalar t = (-b - std::sqrt(disc)) / a;
    if (t > 1) return RayMeets::Miss;
    out.fraction = std::max<btScalar>(0, t);
    out.normal = (m + d * out.fraction);
    out.normal = out.normal.fuzzyZero() ? -d.normalized() : out.normal.normalized();
    return RayMeets::Hit;
}

// The segment against a capsule along `up` (0, 1, 2) whose cap centres are `halfHeight` either side of the
// origin.
RayMeets RayCapsule(const btVector3& from, const btVector3& to, int up, btScalar halfHeight, btScalar radius,
                    PrimitiveHit& out) {
    const btScalar along = std::clamp(from[up], -halfHeight, halfHeight);
    btVector3 nearest(0, 0, 0);
    nearest[up] = along;
    if ((from - nearest).length2() < radius * radius) return RayMeets::StartsInside;

    bool found = false;
    PrimitiveHit best;
    // The side: the infinite cylinder, kept where the hit lies between the caps.
    const btVector3 d = to - from;
    btVector3 dp = d, mp = from;
    dp[up] = 0;
    mp[up] = 0;
    const btScalar a = dp.length2(), b = mp.dot(dp), c = mp.length2() - radius * radius;
    if (a > 0 && b <= 0) {
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar t = std::max<btScalar>(0, (-b - std::sqrt(disc)) / a);
            const btScalar h = from[up] + d[up] * t;
            if (t <= 1 && h >= -halfHeight && h <= halfHeight) {
                best.fraction = t;
                best.normal = (mp + dp * t).normalized();
                found = true;
            }
        }
    }
    // The two caps.
    for (btScalar s : {-halfHeight, halfHeight}) {
        btVector3 center(0, 0, 0);
        center[up] = s;
        PrimitiveHit cap;
        if (RaySphere(from, to, center, radius, cap) == RayMeets::Hit &&
            (!found || cap.fraction < best.fraction)) {
            best = cap;
            found = true;
        }
    }
    if (!found) return RayMeets::Miss;
    out = best;
    return RayMeets::Hit;
}

// Whether the shape has a closed-form test; unscaled shapes only (ours bake their scale into the sizes).
bool HasExactTest(const btCollisionShape* shape) {
    const int type = shape->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
        return false;
    return shape->getLocalScaling() == btVector3(1, 1, 1);
}

RayMeets RayPrimitive(const btCollisionShape* shape, const btVector3& from, const btVector3& to,
                      PrimitiveHit& out) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return RayBox(from, to, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), out);
        case SPHERE_SHAPE_PROXYTYPE:
            return RaySphere(from, to, btVector3(0, 0, 0),
                             static_cast<const btSphereShape*>(shape)->getRadius(), out);
        default: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            return RayCapsule(from, to, capsule->getUpAxis(), capsule->getHalfHeight(), capsule->getRadius(),
                              out);
        }
    }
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
    // Set while a closed-form hit is offered: whether the ray starts inside is already known.
    bool insideKnown = false;
    RaycastHit best;

    RayCallback(PhysicsWorld& w, const QueryFilter& f, const Vector3& o, const Vector3& end, float len,
                bool collectAll)
        : world(w), filter(f), origin(o), from(ToBt(o)), to(ToBt(end)), length(len), all(collectAll) {
        // Convex hulls are small; the GJK cast is exact on them.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.ObjectMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world.ColliderAt(r.m_collisionObject, child);
        if (!c || !world.Accepts(c, filter) || (!insideKnown && world.RayStartsInside(c, origin)))
            return m_closestHitFraction;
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

// Tells a compound's child index to the world's callback for hits Bullet's own tests find in that child.
struct ChildRayForward : btCollisionWorld::RayResultCallback {
    btCollisionWorld::RayResultCallback& target;
    int child;
    ChildRayForward(btCollisionWorld::RayResultCallback& t, int index) : target(t), child(index) {
        m_closestHitFraction = t.m_closestHitFraction;
        m_flags = t.m_flags;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult forwarded(r.m_collisionObject, &info, r.m_hitNormalLocal,
                                                   r.m_hitFraction);
        m_closestHitFraction = target.addSingleResult(forwarded, normalInWorldSpace);
        return m_closestHitFraction;
    }
};

// The broadphase walk along the ray (what Bullet's own ray test does), with the narrow phase above.
struct PhysicsWorld::RayWalk : btBroadphaseRayCallback {
    RayCallback& cb;
    btTransform fromPose, toPose;

    explicit RayWalk(RayCallback& callback) : cb(callback) {
        fromPose.setIdentity();
        fromPose.setOrigin(cb.from);
        toPose.setIdentity();
        toPose.setOrigin(cb.to);
        const btVector3 dir = (cb.to - cb.from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(cb.to - cb.from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == 0) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(obj->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        const btTransform& pose = obj->getWorldTransform();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes() && cb.m_closestHitFraction > 0; ++i)
                Shape(obj, compound->getChildShape(i), pose * compound->getChildTransform(i), i);
        } else {
            Shape(obj, shape, pose, -1);
        }
        return true;
    }

    void Shape(btCollisionObject* obj, const btCollisionShape* shape, const btTransform& pose, int child) {
        if (!HasExactTest(shape)) {
            if (child < 0) {
                btCollisionWorld::rayTestSingle(fromPose, toPose, obj, shape, pose, cb);
            } else {
                ChildRayForward forward(cb, child);
                btCollisionWorld::rayTestSingle(fromPose, toPose, obj, shape, pose, forward);
            }
            return;
        }
        PrimitiveHit hit;
        const RayMeets meets = RayPrimitive(shape, pose.invXform(cb.from), pose.invXform(cb.to), hit);
        if (meets != RayMeets::Hit || hit.fraction > cb.m_closestHitFraction) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult result(obj, child >= 0 ? &info : nullptr,
                                                pose.getBasis() * hit.normal, hit.fraction);
        cb.insideKnown = true;
        cb.addSingleResult(result, true);
        cb.insideKnown = false;
    }
};

void PhysicsWorld::CastRay(RayCallback& cb) const {
    RayWalk walk(cb);
    broadphase_->rayTest(cb.from, cb.to, walk);
}

bool PhysicsWorld::RayStartsInside(const Collider* c, const Vector3& origin) const {
    if (!c->physicsState().shape || !c->physicsState().shape->isConvex()) return false;
    btTransform pose;
    if (!ChildTransform(c, pose)) return false;
    btGjkEpaSolver2::sResults result;
    return btGjkEpaSolver2::SignedDistance(ToBt(origin), 0,
                                           static_cast<const btConvexShape*>(c->physicsState().shape.get()),
                                           pose, result) < 0;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           RaycastHit* hit, const QueryFilter& filter) {
    TOLVARAN_PROFILE_COUNT("rays", 1);
    Flush();
    const Vector3 d = direction.normalized();
    const float length = QueryLength(maxDistance);
    if (d == Vector3::zero() || length <= 0) return false;
    RayCallback cb(*this, filter, origin, origin + d * length, length, false);
    CastRay(cb);
    if (cb.found && hit) *hit = cb.best;
    return cb.found;
}

void PhysicsWorld::CollectRayHits(const Vector3& origin, const Vector3& direction, float maxDistance,
                                  const QueryFilter& filter) {
    TOLVARAN_PROFILE_COUNT("rays", 1);
    Flush();
    scratchHits_.clear();
    ++queryStamp_;
    const Vector3 d = direction.normalized();
    const float length = QueryLength(maxDistance);
    if (d == Vector3::zero() || length <= 0) return;
    RayCallback cb(*this, filter, origin, origin + d * length, length, true);
    CastRay(cb);
    std::sort(scratchHits_.begin(), scratchHits_.end(), NearerHit);
}

const std::vector<RaycastHit>& PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                        float maxDistance, const QueryFilter& filter) {
    CollectRayHits(origin, direction, maxDistance, filter);
    return scratchHits_;
}

}  // namespace Engine
