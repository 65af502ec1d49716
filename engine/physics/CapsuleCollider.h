#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A capsule along one local axis (0 = X, 1 = Y, 2 = Z); `height` is the full length, caps included.
class CapsuleCollider : public Collider {
public:
    const char* TypeName() const override { return "CapsuleCollider"; }

    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& center);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    void SetDirection(int axis);

    static void Reflect(Reflector<CapsuleCollider>& r);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool forDynamicBody) override;
    Vector3 ShapeCenter() const override { return center_; }

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace Engine
