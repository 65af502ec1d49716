/*
 * Works out the position each frame from the point stored at start, so the bobbing cannot drift,
 * while the turn builds up frame by frame.
 */
#include "world/props/RotatingHoveringIndicator.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(RotatingHoveringIndicator, "RotatingHoveringIndicator");

void RotatingHoveringIndicator::Start() {
    startingPosition_ = transform()->position();
}

void RotatingHoveringIndicator::Update() {
    const Engine::Vector3 start = startingPosition_;
    const float hover = hoverMovementAmount * std::sin(Engine::Time::time() * hoverMovementSpeed);
    // A start height of 3 centres the bob on 6, but -3 centres it on 0.
    transform()->SetPosition({start.x, start.y + std::fabs(start.y) + hover, start.z});
    transform()->Rotate(Engine::Vector3::up(), rotationSpeed * Engine::Time::deltaTime(),
                        Engine::Space::World);
}

}  // namespace Keltra::Props
