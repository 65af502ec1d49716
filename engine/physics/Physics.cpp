/*
 * A static front for the current physics world: each call fetches PhysicsWorld::Current() and
 * forwards to it, so no state is kept here. Queries pack their layer mask, trigger setting and
 * ignored object into one QueryFilter. The NonAlloc forms run the same full query as their vector
 * counterparts and copy the front of the result into the caller's buffer. The Check forms run an
 * overlap query and only ask whether it found anything.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

namespace Engine {

namespace {
// The three values go in by position, so their order must match what QueryFilter declares.
QueryFilter Filter(int layerMask, QueryTriggerInteraction triggers, const GameObject* ignore) {
    return QueryFilter{layerMask, triggers, ignore};
}

// Copies the front of a result into the caller's array and returns the number written. What does
// not fit is dropped silently, so a return equal to capacity can mean a cut list: 5 results into 3
// slots return 3, and so do exactly 3 results.
template <class T>
int CopyOut(const std::vector<T>& from, T* to, int capacity) {
    // A negative capacity counts as 0, and then nothing is written to the buffer.
    const int n = std::min(static_cast<int>(from.size()), std::max(0, capacity));
    std::copy_n(from.begin(), n, to);
    return n;
}
}  // namespace

Vector3 Physics::gravity() {
    return PhysicsWorld::Current().gravity();
}
// The value goes to whichever world is current at the time of the call.
void Physics::SetGravity(const Vector3& gravity) {
    PhysicsWorld::Current().SetGravity(gravity);
}
void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    PhysicsWorld::Current().IgnoreLayerCollision(layerA, layerB, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    return PhysicsWorld::Current().GetIgnoreLayerCollision(layerA, layerB);
}
void Physics::SyncTransforms() {
    PhysicsWorld::Current().SyncTransforms();
}

// The null hit pointer makes this a yes-or-no query.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers, const GameObject* ignore) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, nullptr,
                                           Filter(layerMask, triggers, ignore));
}

// The world fills the hit through the pointer. Nothing here resets it first, so its contents
// should not be relied on when the result is false.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers, const GameObject* ignore) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, &hit,
                                           Filter(layerMask, triggers, ignore));
}

// CopyOut takes entries from the front, so a short buffer holds the nearest hits only as long as
// the world's RaycastAll returns them nearest first. The full list is built either way, so a small
// capacity does not shorten the query.
int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* results,
                             int capacity, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                             const GameObject* ignore) {
    return CopyOut(PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance,
                                                      Filter(layerMask, triggers, ignore)),
                   results, capacity);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers, const GameObject* ignore) {
    return PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance,
                                              Filter(layerMask, triggers, ignore));
}

// The world takes the distance before the hit pointer, the reverse of the order here.
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                         const GameObject* ignore) {
    return PhysicsWorld::Current().SphereCast(origin, radius, direction, maxDistance, &hit,
                                              Filter(layerMask, triggers, ignore));
}

// Like RaycastNonAlloc, this relies on the order of the world's list to decide which hits a short
// buffer keeps.
int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                RaycastHit* results, int capacity, float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers, const GameObject* ignore) {
    return CopyOut(PhysicsWorld::Current().SphereCastAll(origin, radius, direction, maxDistance,
                                                         Filter(layerMask, triggers, ignore)),
                   results, capacity);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask,
                                               QueryTriggerInteraction triggers, const GameObject* ignore) {
    return PhysicsWorld::Current().SphereCastAll(origin, radius, direction, maxDistance,
                                                 Filter(layerMask, triggers, ignore));
}

// The buffer receives plain pointers that own nothing, so an entry dangles once its collider is
// destroyed. Nothing here sorts, so which colliders fit into a short buffer depends on the order
// in which the world lists them.
int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int capacity,
                                   int layerMask, QueryTriggerInteraction triggers,
                                   const GameObject* ignore) {
    return CopyOut(PhysicsWorld::Current().OverlapSphere(center, radius, Filter(layerMask, triggers, ignore)),
                   results, capacity);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers, const GameObject* ignore) {
    return PhysicsWorld::Current().OverlapSphere(center, radius, Filter(layerMask, triggers, ignore));
}

// The orientation comes after the capacity here, but the world takes it right after the half
// extents. Half extents of (1, 2, 3) describe a box of 2 by 4 by 6.
int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, Collider** results,
                                int capacity, const Quaternion& orientation, int layerMask,
                                QueryTriggerInteraction triggers, const GameObject* ignore) {
    return CopyOut(PhysicsWorld::Current().OverlapBox(center, halfExtents, orientation,
                                                      Filter(layerMask, triggers, ignore)),
                   results, capacity);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers, const GameObject* ignore) {
    return PhysicsWorld::Current().OverlapBox(center, halfExtents, orientation,
                                              Filter(layerMask, triggers, ignore));
}

// Gives the same answer as testing OverlapSphere for an empty result with equal arguments. The
// default masks differ, though: this one leaves out the Ignore Raycast layer, while OverlapSphere
// includes it.
bool Physics::CheckSphere(const Vector3& center, float radius, int layerMask,
                          QueryTriggerInteraction triggers, const GameObject* ignore) {
    return !PhysicsWorld::Current()
                .OverlapSphere(center, radius, Filter(layerMask, triggers, ignore))
                .empty();
}

// The caps reach one radius beyond each end point: from (0, 0, 0) to (0, 1, 0) with radius 0.5,
// the capsule spans y from -0.5 to 1.5.
bool Physics::CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask,
                           QueryTriggerInteraction triggers, const GameObject* ignore) {
    return !PhysicsWorld::Current()
                .OverlapCapsule(start, end, radius, Filter(layerMask, triggers, ignore))
                .empty();
}

}  // namespace Engine
