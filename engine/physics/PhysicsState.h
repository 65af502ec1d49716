#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class btCollisionObject;
class btCollisionShape;
class btRigidBody;

// The physics world's own data of each component: the Bullet objects it built, cached shapes and poses,
// contact state. Each component holds one and hands it out through physicsState(); only the world's files
// read or write it.
namespace Engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

struct ColliderState {
    ColliderState();
    ~ColliderState();
    PhysicsWorld* world = nullptr;  // set while the collider is registered
    int index = -1;
    Rigidbody* owner = nullptr;
    bool inCompound = false;
    bool needsResolve = false;
    bool shapeDirty = false;
    int builtLayer = 0;
    Vector3 builtScale;
    uint64_t signature = 0;
    uint32_t queryStamp = 0;
    int queryIndex = -1;
    int awakeUntil = -1;  // the standalone object stays awake through this step
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
};

struct BodyState {
    BodyState();
    ~BodyState();
    PhysicsWorld* world = nullptr;  // set while the body is registered
    int index = -1;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<Collider*> colliders;       // compound members, in child order once built
    std::vector<Collider*> shapeColliders;  // the compound's children, by child index
    bool shapeDirty = true;
    bool inBulletWorld = false;
    uint64_t signature = 0;
    unsigned layerBits = 0;
    bool centerOfMassSet = false;
    Vector3 centerOfMass;
    Vector3 comOffset;  // the centre of mass used by the built body, in local space
    // Values kept while the body is not in the world.
    Vector3 velocity;
    Vector3 angularVelocity;
    bool hasMove = false, hasRotate = false;
    Vector3 movePosition;
    Quaternion moveRotation;
    Vector3 preStepVelocity;
    Vector3 kinematicVelocity;
    int groundedWheels = 0;
    Vector3 wheelBaseForce;  // total force once the springs pushed, the baseline of every wheel's grip
};

struct WheelState {
    PhysicsWorld* world = nullptr;  // set while the wheel is registered
    int index = -1;
    Rigidbody* body = nullptr;
    bool needsResolve = true;
    uint64_t signature = 0;
    bool grounded = false;
    float extension = 0.0f;
    float load = 0.0f;
    Vector3 contactPoint;
    Vector3 contactNormal;
    Collider* ground = nullptr;
    float appliedMotor = 0.0f, appliedBrake = 0.0f, appliedSteer = 0.0f;  // inputs of the last step
    float spinVelocity = 0.0f;                                            // radians per second
    float spinAngle = 0.0f;                                               // degrees
};

}  // namespace Engine
