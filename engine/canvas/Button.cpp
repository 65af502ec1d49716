/*
 * Fires onClick when a pointer click reaches an active, enabled and interactable button.
 */
#include "engine/canvas/Button.h"

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(Button, "Button");

void Button::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

}  // namespace Engine
