#pragma once
// What the physics world's source files share: Bullet, the world's constants and small helpers. Included only
// by the world's own .cpp files.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace Engine {
namespace PhysicsInternal {

using namespace BulletConvert;

constexpr int kKindBody = 1;
constexpr int kKindCollider = 2;
// Rays and sweeps with no limit still need an end point.
constexpr float kLongestQuery = 100000.0f;
// Bodies slower than this (m/s, rad/s) for two seconds fall asleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

inline uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Changes whenever a transform on the chain from `t` up to (not including) `stop` changes its local values or
// is re-parented: every step compares it instead of recomputing world poses.
inline uint64_t ChainSignature(const Transform* t, const Transform* stop) {
    uint64_t h = 0x243F6A8885A308D3ull;
    for (; t && t != stop; t = t->parent())
        h = Mix(h ^ (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t)) * 0x9E3779B97F4A7C15ull) ^
                (static_cast<uint64_t>(t->changeCount()) << 1));
    return h;
}

// Query results in distance order; equal distances by collider, so the order repeats every run.
inline bool NearerHit(const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->Id().slot < b.collider->Id().slot;
}

inline float QueryLength(float maxDistance) {
    if (!(maxDistance > 0)) return 0.0f;
    return std::min(maxDistance, kLongestQuery);
}

inline int LayerOf(const GameObject* go) {
    return std::clamp(go->layer, 0, 31);
}

template <class T>
void EraseValue(std::vector<T*>& v, T* value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

inline btTransform ColliderWorldPose(const Collider* c, const Vector3& center) {
    const Transform* t = c->transform();
    return ToBt(t->TransformPoint(center), t->rotation());
}

// Calls `message` on every component of the object, if it is active; components may come and go meanwhile.
template <class F>
void SendToObject(const Handle<GameObject>& target, F&& message) {
    GameObject* go = target.Get();
    if (!go || !go->activeInHierarchy()) return;
    // Held by handle, as a callback may remove components; on the stack for the usual few, since contacts
    // begin and end every frame in a busy street.
    constexpr size_t kOnStack = 16;
    const size_t count = go->components().size();
    Handle<Component> onStack[kOnStack];
    std::vector<Handle<Component>> onHeap;
    Handle<Component>* targets = onStack;
    if (count > kOnStack) {
        onHeap.resize(count);
        targets = onHeap.data();
    }
    for (size_t i = 0; i < count; ++i) targets[i] = Handle<Component>(go->components()[i].get());
    for (size_t i = 0; i < count; ++i) {
        Component* c = targets[i].Get();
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

}  // namespace PhysicsInternal

struct PhysicsWorld::ObjectInfo {
    Rigidbody* body = nullptr;     // the body itself, or the body a standalone trigger rides on
    Collider* collider = nullptr;  // set for standalone collider objects
    unsigned layers = 0;
    bool trigger = false;
    bool dynamic = false;
};

}  // namespace Engine
