/*
 * Walks an object along linked waypoints. Start picks the first target, and Update steps, turns
 * and, on arrival, chooses the next one; a missing waypoint at either point leads to Stop, after
 * which Update does nothing.
 */
#include "world/props/NavPointPathFollower.h"

#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(NavPointPathFollower, "NavPointPathFollower");

void NavPointPathFollower::Start() {
    currentTargetNavPoint_ = startingNavPoint.Get();
    if (!currentTargetNavPoint_) {
        Stop();
        return;
    }
    currentTargetPosition_ = currentTargetNavPoint_->transform()->position();
}

void NavPointPathFollower::Stop() {
    stopped_ = true;
    // Standing still, it should not keep its walk cycle.
    if (Engine::Animator* a = animator.Get()) a->SetFloat(kWalkSpeedParameter, 0.0f);
}

void NavPointPathFollower::Update() {
    if (stopped_) return;
    if (Engine::Animator* a = animator.Get()) a->SetFloat(kWalkSpeedParameter, movementSpeed);
    Engine::Transform* t = transform();
    // The step follows the walker's own facing, not the line to the target, so it rounds corners
    // in a curve. The default speed of 2 gives 0.02 units per frame.
    t->SetPosition(t->position() + t->forward() * (movementSpeed / 100.0f));
    const Engine::Quaternion look = Engine::Quaternion::LookRotation(currentTargetPosition_ - t->position());
    t->SetRotation(Engine::Quaternion::Slerp(t->rotation(), look,
                                             rotationSpeed * movementSpeed * Engine::Time::deltaTime()));

    if (Engine::Vector3::Distance(t->position(), currentTargetPosition_) > kArriveDistance) return;
    // The target position is a copy, so a waypoint that vanishes is still walked to, and the
    // walker stops there.
    Navigation::NavPoint* current = currentTargetNavPoint_.Get();
    Navigation::NavPoint* next = current ? current->GetRandomConnectetNavPoint() : nullptr;
    if (!next) {
        Stop();
        return;
    }
    currentTargetNavPoint_ = next;
    currentTargetPosition_ = next->transform()->position();
}

}  // namespace Keltra::Props
