/*
 * Shows one randomly picked child each time the object is enabled, and hides it again on disable.
 */
#include "gameflow/game/TipsAndTrickInfo.h"

#include "engine/core/Random.h"
#include "engine/data/ComponentRegistry.h"

TOLVARAN_COMPONENT(TipsAndTrickInfo, "TipsAndTrickInfo");

void TipsAndTrickInfo::OnEnable() {
    const auto children = transform()->children();
    if (children.empty()) return;
    const int picked = Engine::Random::Range(0, static_cast<int>(children.size()));
    // All children go off first, so a tip left active in the scene does not show beside the picked
    // one.
    for (Engine::Transform* child : children) child->gameObject()->SetActive(false);
    Engine::GameObject* tip = children[static_cast<size_t>(picked)]->gameObject();
    tip->SetActive(true);
    currentTip = tip;
}

void TipsAndTrickInfo::OnDisable() {
    if (Engine::GameObject* tip = currentTip.Get()) tip->SetActive(false);
}
