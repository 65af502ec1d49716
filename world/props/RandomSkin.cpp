/*
 * Swaps in a randomly drawn material once, at start.
 */
#include "world/props/RandomSkin.h"

#include "engine/core/Random.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(RandomSkin, "RandomSkin");

void RandomSkin::Start() {
    Engine::MeshRenderer* target = meshRenderer.Get();
    if (!target || materials.empty()) return;
    // The upper bound is excluded, so three materials give indexes 0 to 2.
    target->material = materials[Engine::Random::Range(0, static_cast<int>(materials.size()))];
}

}  // namespace Keltra::Props
