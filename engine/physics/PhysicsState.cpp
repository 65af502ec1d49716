#include "engine/physics/PhysicsState.h"

#include <btBulletDynamicsCommon.h>

namespace Engine {

// Out of line, where the Bullet types are complete.
ColliderState::ColliderState() = default;
ColliderState::~ColliderState() = default;
BodyState::BodyState() = default;
BodyState::~BodyState() = default;

}  // namespace Engine
