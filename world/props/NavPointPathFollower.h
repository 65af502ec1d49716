#pragma once
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "world/navigation/NavPoint.h"

namespace Keltra::Props {

// A decorative walker (a jogger in the park): it heads for `startingNavPoint`, then on from waypoint to a
// random placed neighbour, turning smoothly towards each; where a waypoint has no placed neighbour it stops
// for good. It steps a fixed distance per frame, not per second (it is scenery, not simulation).
class NavPointPathFollower : public Engine::Behaviour {
public:
    static constexpr float kArriveDistance = 1.0f;
    static constexpr const char* kWalkSpeedParameter = "Walk Speed";

    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Navigation::NavPoint> startingNavPoint;
    float movementSpeed = 2.0f;
    float rotationSpeed = 2.0f;

    const char* TypeName() const override { return "NavPointPathFollower"; }
    static void Reflect(Engine::Reflector<NavPointPathFollower>& r) {
        r.Field("animator", &NavPointPathFollower::animator)
            .Field("startingNavPoint", &NavPointPathFollower::startingNavPoint)
            .Field("movementSpeed", &NavPointPathFollower::movementSpeed)
            .Field("rotationSpeed", &NavPointPathFollower::rotationSpeed);
    }

    void Start() override;
    void Update() override;

    Navigation::NavPoint* currentTargetNavPoint() const { return currentTargetNavPoint_.Get(); }
    Engine::Vector3 currentTargetPosition() const { return currentTargetPosition_; }
    bool stopped() const { return stopped_; }

private:
    void Stop();

    Engine::Handle<Navigation::NavPoint> currentTargetNavPoint_;
    Engine::Vector3 currentTargetPosition_;
    bool stopped_ = false;
};

}  // namespace Keltra::Props
