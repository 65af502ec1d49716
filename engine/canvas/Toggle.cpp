/*
 * Clicks and calls from code go through the same setter, which stores the state and fades the
 * graphic to match; SetIsOn tells listeners only when the value really changes.
 */
#include "engine/canvas/Toggle.h"

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(Toggle, "Toggle");

void Toggle::Reflect(Reflector<Toggle>& r) {
    ReflectSelectable(r);
    r.Field("graphic", &Toggle::graphic).Field("isOn", &Toggle::isOn_);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

// Loaded data can fill isOn_ without passing through a setter, so the graphic is matched to it
// here.
void Toggle::Start() {
    ShowGraphic();
}

}  // namespace Engine
