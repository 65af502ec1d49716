#pragma once
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class Collider;
class GameObject;

// Queries and settings of the current runtime's physics world. Queries ignore triggers unless asked, and
// leave out the whole hierarchy of `ignore` (the caller's own vehicle or character). The non-allocating forms
// fill the caller's buffer and return how many entries they wrote.
class Physics {
public:
    // Every layer that rays hit by default: all but "Ignore Raycast".
    static constexpr int DefaultRaycastLayers = ~(1 << LayerMask::kIgnoreRaycast);
    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayer = 1 << LayerMask::kIgnoreRaycast;

    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static void SyncTransforms();

    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                        const GameObject* ignore = nullptr);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                        const GameObject* ignore = nullptr);
    // One hit per collider, nearest first; the nearest `capacity` when there are more.
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* results,
                               int capacity, float maxDistance = Mathf::Infinity,
                               int layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                               const GameObject* ignore = nullptr);
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
        const GameObject* ignore = nullptr);

    // Sphere sweeps. A collider the sphere already overlaps where it starts is a hit at distance 0 whose
    // normal points against the sweep.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                           const GameObject* ignore = nullptr);
    static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                  RaycastHit* results, int capacity, float maxDistance = Mathf::Infinity,
                                  int layerMask = DefaultRaycastLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                                  const GameObject* ignore = nullptr);
    static std::vector<RaycastHit> SphereCastAll(
        const Vector3& origin, float radius, const Vector3& direction, float maxDistance = Mathf::Infinity,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
        const GameObject* ignore = nullptr);

    static int OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int capacity,
                                     int layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                                     const GameObject* ignore = nullptr);
    static std::vector<Collider*> OverlapSphere(
        const Vector3& center, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
        const GameObject* ignore = nullptr);
    // An oriented box given by its centre and half extents.
    static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, Collider** results,
                                  int capacity, const Quaternion& orientation = Quaternion::identity(),
                                  int layerMask = AllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                                  const GameObject* ignore = nullptr);
    static std::vector<Collider*> OverlapBox(
        const Vector3& center, const Vector3& halfExtents,
        const Quaternion& orientation = Quaternion::identity(), int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
        const GameObject* ignore = nullptr);
    static bool CheckSphere(const Vector3& center, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                            const GameObject* ignore = nullptr);
    // The capsule whose cap centres are `start` and `end`.
    static bool CheckCapsule(const Vector3& start, const Vector3& end, float radius,
                             int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                             const GameObject* ignore = nullptr);
};

}  // namespace Engine
