#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Keltra::Direction {

// The 3D arrow that hangs over the player (or the vehicle the player drives) and points the way to the route
// target: straight at the target on foot, along the first points of the route in a vehicle. It floats
// `distanceAboveCollider` above the highest of its parent's own colliders, never lower than kMinHeight over
// the parent's origin. The visible part is `arrowRef`; the route and target come from DirectionManager.
class DirectionArrow : public Engine::Behaviour {
public:
    static constexpr float kMinHeight = 2.61f;
    static constexpr float kCastStart = 16.0f;
    static constexpr float kCastRadius = 1.0f;
    static constexpr int kMaxHits = 6;
    static constexpr int kMaxPathPoints = 8;
    static constexpr float kTurnSpeed = 2.5f;

    Engine::Handle<Engine::GameObject> arrowRef;
    float distanceAboveCollider = 0.6f;
    bool straightToTarget = false;
    Engine::Handle<Engine::Transform> parent;
    Engine::Vector3 targetOffset;
    Engine::Quaternion lastLookRotation = Engine::Quaternion::identity();

    const char* TypeName() const override { return "DirectionArrow"; }
    static void Reflect(Engine::Reflector<DirectionArrow>& r) {
        r.Field("arrowRef", &DirectionArrow::arrowRef)
            .Field("distanceAboveCollider", &DirectionArrow::distanceAboveCollider)
            .Field("straightToTarget", &DirectionArrow::straightToTarget);
    }

    void Start() override;

    // Where the arrow floats over its current parent (world position).
    Engine::Vector3 GetTargetOffsetDistance() const;
    // Eases `arrowRef` toward the direction of the route's first points.
    void UpdateArrowRotationToPath(const std::vector<Engine::Vector3>& path);

private:
    Engine::Routine ArrowRoutine();
    // One frame of the routine; false once there is no target and the routine is to end.
    bool Step();
};

}  // namespace Keltra::Direction
