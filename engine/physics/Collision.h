#pragma once
#include "engine/math/Vector3.h"

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// What a component hears in OnCollisionEnter/OnCollisionExit: the other side of one collider pair.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, or null
    // This side's velocity minus the other side's, both taken before the step that made the contact.
    Vector3 relativeVelocity;
    // The total impulse the solver applied to this side over the pair's contact points in that step.
    Vector3 impulse;

    GameObject* gameObject() const;
    Transform* transform() const;
};

}  // namespace Engine
