#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Engine {

class GameObject;

// Settings for a whole subtree: alpha multiplies every graphic below, interactable gates every selectable
// below, blocksRaycasts false lets pointers through. Groups combine down the hierarchy unless one ignores its
// parents.
class CanvasGroup : public Behaviour {
public:
    const char* TypeName() const override { return "CanvasGroup"; }
    static void Reflect(Reflector<CanvasGroup>& r) {
        r.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Whether the groups from `go` upward allow interaction.
    static bool AllowsInteraction(const GameObject* go);
};

}  // namespace Engine
