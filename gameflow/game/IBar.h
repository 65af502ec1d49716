#pragma once

// A value bar the HUD shows, for example the stamina bar that the character adopts from "StaminaBarAdded".
class IBar {
public:
    virtual ~IBar() = default;
    virtual void SetBarValue(float value) = 0;
    virtual void SetMaxValue(float value) = 0;
};
