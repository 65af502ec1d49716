#include "world/props/DropItemsRotator.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(DropItemsRotator, "DropItemsRotator");

void DropItemsRotator::Awake() {
    spawnPosition_ = transform()->position();
}

void DropItemsRotator::Start() {
    // A drop is placed after it is created, so the spot it spins on is read on its first frame.
    pickablePosition_ = transform()->position();
}

void DropItemsRotator::FixedUpdate() {
    transform()->Rotate(Engine::Vector3::up(), rotationSpeed, Engine::Space::Self);
    const float bob = amplitude * std::sin(Engine::Time::realtimeSinceStartup() * verticalSpeed);
    transform()->SetPosition({pickablePosition_.x, spawnPosition_.y + bob, pickablePosition_.z});
}

}  // namespace Keltra::Props
