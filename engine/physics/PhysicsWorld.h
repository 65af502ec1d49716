#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
class btTransform;

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;
class WheelCollider;

enum class QueryTriggerInteraction { Ignore, Collide };

// Which colliders a query sees: layers, whether triggers count, and an object whose whole hierarchy is left
// out (the caller's own vehicle or character).
struct QueryFilter {
    int layerMask = ~(1 << 2);
    QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore;
    const GameObject* ignore = nullptr;
};

// The Bullet world of one runtime. Each fixed step, after every FixedUpdate: transforms are synced into the
// simulation, wheels apply their forces, one Bullet step of the fixed time runs, poses are written back, then
// collision and trigger callbacks are dispatched. Gravity is (0, -9.81, 0); 32 layers with a collision
// matrix.
class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current runtime's world, created on first use.
    static PhysicsWorld& Current();

    void OnFixedStep(float dt) override;

    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& gravity);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    bool LayersCollide(int layerA, int layerB) const;
    int stepCount() const { return stepCount_; }

    // Applies pending additions and removals, then moves everything that follows a transform to where it is
    // now. Queries see the poses of the last step (or of the last sync).
    void SyncTransforms();

    // Queries. The list forms return the world's own scratch list, valid until the next query.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit* hit,
                 const QueryFilter& filter);
    // One hit per collider, nearest first.
    const std::vector<RaycastHit>& RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance, const QueryFilter& filter);
    // Colliders that the sphere overlaps where it starts are hits at distance 0, with the normal against the
    // sweep.
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                    RaycastHit* hit, const QueryFilter& filter);
    const std::vector<RaycastHit>& SphereCastAll(const Vector3& origin, float radius,
                                                 const Vector3& direction, float maxDistance,
                                                 const QueryFilter& filter);
    const std::vector<Collider*>& OverlapSphere(const Vector3& center, float radius,
                                                const QueryFilter& filter);
    const std::vector<Collider*>& OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation, const QueryFilter& filter);
    // The capsule whose cap centres are `start` and `end`.
    const std::vector<Collider*>& OverlapCapsule(const Vector3& start, const Vector3& end, float radius,
                                                 const QueryFilter& filter);

    // Pending structural changes (new colliders, bodies, shape edits) reach Bullet here; queries call it.
    void Flush();

private:
    friend class Collider;
    friend class Rigidbody;
    friend class WheelCollider;
    friend struct PairFilterCallback;
    struct ObjectInfo;
    struct PairState {
        uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        ObjectId ida, idb;
        bool trigger = false;
        Vector3 impulse;  // applied to a
    };

    // Registration, called by the components.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c, bool notify);
    void MarkShapeDirty(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void MarkBodyDirty(Rigidbody* rb);
    void AddWheel(WheelCollider* w);
    void RemoveWheel(WheelCollider* w);
    Bounds BoundsOf(const Collider* c);

    // Structure
    Rigidbody* FindOwner(const Collider* c) const;
    Rigidbody* FindBodyAbove(const GameObject* go) const;
    void ResolveCollider(Collider* c);
    void DetachCollider(Collider* c);
    void AttachStandalone(Collider* c);
    void RebuildBody(Rigidbody* rb);
    void MarkSubtreeForResolve(GameObject* root);
    void WakeTouching(btCollisionObject* obj);
    void ReAdd(btCollisionObject* obj);

    // Stepping
    void SleepStillStandalone();
    void SyncStandalone();
    void SyncBodies(float dt);
    void StepWheels(float dt);
    void WriteBack();
    void ScanContacts();
    void DispatchPair(const PairState& p, bool enter);
    void EndPairsOf(Collider* c, bool notify);

    // Pair rules and lookups
    ObjectInfo Info(const btCollisionObject* obj) const;
    bool MayPair(const btCollisionObject* a, const btCollisionObject* b) const;
    unsigned CollideMask(unsigned layerBits) const;
    Collider* ColliderAt(const btCollisionObject* obj, int childIndex) const;
    bool Accepts(const Collider* c, const QueryFilter& filter) const;
    bool ObjectMayMatch(const btCollisionObject* obj, const QueryFilter& filter) const;
    void Overlap(btCollisionShape* shape, const Vector3& center, const Quaternion& rotation,
                 const QueryFilter& filter, const Vector3* hitNormal);
    void CollectRayHits(const Vector3& origin, const Vector3& direction, float maxDistance,
                        const QueryFilter& filter);
    void Sweep(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
               const QueryFilter& filter);
    // One hit per collider in the scratch list, the nearest one.
    void KeepNearest(Collider* c, const RaycastHit& hit);
    struct RayCallback;
    struct RayWalk;
    void CastRay(RayCallback& cb) const;
    struct SweepCallback;
    struct OverlapCallback;
    bool RayStartsInside(const Collider* c, const Vector3& origin) const;
    bool ChildTransform(const Collider* c, btTransform& out) const;
    static bool ChildShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b);

    std::unique_ptr<btCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> pairFilter_;

    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    std::array<unsigned, 32> matrix_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<WheelCollider*> wheels_;
    std::vector<Collider*> pendingResolve_;
    std::vector<Rigidbody*> dirtyBodies_;
    std::vector<Collider*> awake_;  // fixed objects kept awake for the next step (they moved or are new)
    std::vector<PairState> enters_, exits_;
    bool structureDirty_ = false;
    bool flushing_ = false;
    int stepCount_ = 0;
    uint32_t queryStamp_ = 0;

    std::unordered_map<uint64_t, PairState> pairs_, nextPairs_;
    // Nodes of last step's pairs, reused for this step's so a steady contact costs no allocation.
    std::vector<std::unordered_map<uint64_t, PairState>::node_type> spareNodes_;
    std::vector<uint64_t> pairOrder_, nextOrder_;

    // Scratch space reused by queries.
    std::vector<RaycastHit> scratchHits_;
    std::vector<Collider*> scratchColliders_;
};

}  // namespace Engine
