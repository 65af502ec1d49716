#pragma once
#include "engine/canvas/Selectable.h"
#include "engine/core/Signal.h"

namespace Engine {

// An on/off control: a click flips it; its graphic (the check mark) shows while it is on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    const char* TypeName() const override { return "Toggle"; }
    static void Reflect(Reflector<Toggle>& r);

    Handle<Graphic> graphic;
    Signal<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& eventData) override;
    void Start() override;

private:
    void ShowGraphic();
    bool isOn_ = true;
};

}  // namespace Engine
