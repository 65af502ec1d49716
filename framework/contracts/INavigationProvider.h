#pragma once
#include "engine/math/Vector3.h"

// A source of goals for a mover walking a waypoint network: each call gives the next target position. False
// means the mover has no further target.
class INavigationProvider {
public:
    virtual ~INavigationProvider() = default;
    virtual bool GetNextTargetPosition(Engine::Vector3& next) = 0;
};
