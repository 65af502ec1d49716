/*
 * Points an arrow at the current target once per frame, along the path if there is one. Step hides
 * the arrow and ends the routine when no target is set; otherwise it places the arrow above its
 * parent whenever the parent changes, then turns it. Target and path come from DirectionManager.
 */
#include "world/direction/DirectionArrow.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "world/direction/DirectionManager.h"

namespace Keltra::Direction {

TOLVARAN_COMPONENT(DirectionArrow, "DirectionArrow");

namespace {
using Engine::Quaternion;
using Engine::Vector3;

// Shared by every arrow: the height cast runs only when an arrow changes parent.
Engine::RaycastHit hitBuffer[DirectionArrow::kMaxHits];
}  // namespace

void DirectionArrow::Start() {
    StartRoutine(ArrowRoutine());
}

Engine::Routine DirectionArrow::ArrowRoutine() {
    while (true) {
        // The wait comes first, so the first Step runs a frame after Start.
        co_await Engine::NextFrame();
        if (!Step()) co_return;
    }
}

bool DirectionArrow::Step() {
    Engine::GameObject* visible = arrowRef.Get();
    if (!DirectionManager::IsTargetSet()) {
        if (visible) visible->SetActive(false);
        return false;
    }
    if (visible && !visible->activeSelf()) visible->SetActive(true);
    Engine::Transform* current = transform()->parent();
    // The height cast is costly, so its result is kept until the parent changes. targetOffset
    // holds a world position, not a distance.
    if (current != parent.Get()) {
        parent = current;
        targetOffset = GetTargetOffsetDistance();
        if (current) transform()->SetPosition(targetOffset);
    }
    const std::vector<Vector3>& path = DirectionManager::GetCurrentTargetPath();
    // A direction needs two path points. This branch turns the arrow's own transform, while the
    // path branch turns the visible object.
    if (path.size() < 2 || straightToTarget) {
        transform()->LookAt(DirectionManager::GetCurrentTargetPosition(), Vector3::up());
    } else {
        UpdateArrowRotationToPath(path);
    }
    return true;
}

// Casts a sphere down onto the parent from kCastStart above its origin and returns a point above
// the highest hit. Hits on objects outside the parent's hierarchy are skipped, as are hits below
// kMinHeight; with none left, the point at kMinHeight is the answer.
Vector3 DirectionArrow::GetTargetOffsetDistance() const {
    const Engine::Transform* p = parent.Get();
    if (!p) return transform()->position();
    const Vector3 origin = p->position();
    const Vector3 up = p->up();
    Vector3 offset = origin + Vector3(0.0f, kMinHeight, 0.0f);
    float best = offset.y;
    const int count = Engine::Physics::SphereCastNonAlloc(origin + up * kCastStart, kCastRadius, -up,
                                                          hitBuffer, kMaxHits, kCastStart);
    for (int i = 0; i < count; ++i) {
        const Engine::RaycastHit& hit = hitBuffer[i];
        if (!hit.collider || !hit.collider->transform()->IsChildOf(p)) continue;
        if (hit.point.y < best) continue;
        best = hit.point.y;
        offset = hit.point + up * distanceAboveCollider;
    }
    return offset;
}

void DirectionArrow::UpdateArrowRotationToPath(const std::vector<Vector3>& path) {
    if (path.size() < 2) return;
    const Vector3 start = path[0];
    Vector3 direction = path[1] - start;
    const size_t last = std::min(path.size(), static_cast<size_t>(kMaxPathPoints));
    // Blends the offsets from the first point. Offsets (11,0,0) and (0,0,11) give (10,0,10),
    // halfway between. Each further pass shrinks the earlier ones again, so later points weigh
    // slightly more; only the direction matters, not the length.
    for (size_t i = 2; i < last; ++i) direction = (direction + (path[i] - start)) / 1.1f;
    const Quaternion look = Quaternion::LookRotation(direction, Vector3::up());
    // Identity stands for "not turned yet": the first look is taken over whole, without a swing
    // from the default rotation.
    if (lastLookRotation == Quaternion::identity()) lastLookRotation = look;
    // Each frame covers a share of the remaining turn, which smooths jumps when the path changes.
    lastLookRotation = Quaternion::Lerp(lastLookRotation, look, Engine::Time::deltaTime() * kTurnSpeed);
    if (Engine::GameObject* visible = arrowRef.Get()) visible->transform()->SetRotation(lastLookRotation);
}

}  // namespace Keltra::Direction
