#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Bounds.h"
#include "engine/physics/PhysicsMaterial.h"

class btCollisionShape;
class btCollisionObject;

namespace Engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

// A solid or trigger volume. The enabled, non-trigger colliders under a Rigidbody (and not under another one)
// form that body's shape; colliders with no body are fixed objects that follow their transforms; triggers are
// separate volumes that follow their transforms and report overlaps with anything that has a body.
class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;
    const char* TypeName() const override { return "Collider"; }

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    const PhysicsMaterial& material() const { return material_; }
    void SetMaterial(const PhysicsMaterial& material);

    // The body this collider belongs to (also for triggers that ride on a body), or null.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box; empty (at the object's position) while the collider is not in the world.
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;

    // The physics world's data of this collider (see PhysicsState.h).
    ColliderState& physicsState() const { return *state_; }

    // The Bullet shape at the given world scale, centred on the shape's own origin. `forDynamicBody` is set
    // when the shape becomes part of a moving body (which cannot use a triangle mesh). Null when there is no
    // shape.
    virtual std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool forDynamicBody) = 0;
    // Where the shape's origin sits in the object's local space.
    virtual Vector3 ShapeCenter() const = 0;

protected:
    // Subclasses call this after a shape parameter changed.
    void ShapeChanged();

    template <class T>
    static void ReflectCollider(Reflector<T>& r) {
        r.template Field<bool>("isTrigger", &Collider::isTrigger_);
        r.template Field<PhysicsMaterial>("material", &Collider::material_);
    }

private:
    bool isTrigger_ = false;
    PhysicsMaterial material_;
    std::unique_ptr<ColliderState> state_;
};

}  // namespace Engine
