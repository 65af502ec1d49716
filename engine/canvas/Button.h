#pragma once
#include "engine/canvas/Selectable.h"
#include "engine/core/Signal.h"

namespace Engine {

// A selectable that calls its listeners when clicked while interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    const char* TypeName() const override { return "Button"; }
    static void Reflect(Reflector<Button>& r) { ReflectSelectable(r); }

    Signal<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace Engine
