/*
 * Walks from the object to the root until a group settles the answer, skipping disabled groups; a
 * null object is allowed.
 */
#include "engine/canvas/CanvasGroup.h"

#include "engine/canvas/UINode.h"
#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(CanvasGroup, "CanvasGroup");

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        const UINode& node = UINode::Of(t->gameObject());
        for (std::size_t i = 0; i < node.groups.size(); ++i) {
            CanvasGroup* g = node.groups[i];
            if (!g->isActiveAndEnabled()) continue;
            // Tested before ignoreParentGroups, so a group that ignores its parents can still
            // block.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

}  // namespace Engine
