#pragma once
#include "gameflow/input/TouchInputArea.h"

namespace Keltra::Input {

// The look pad: while a finger drags on it, the finger's movement becomes the input system's widget rotation
// axis, which turns the view. Vehicles ask IsTrackingTouch to hold off re-centring the camera during a drag.
class TouchTrackInput : public TouchInputArea {
public:
    float sensitivityX = 6.0f;
    float sensitivityY = 8.0f;

    static bool IsTrackingTouch() { return isTracking; }
    static inline bool isTracking = false;

    const char* TypeName() const override { return "TouchTrackInput"; }
    static void Reflect(Engine::Reflector<TouchTrackInput>& r);

    void Update() override;

protected:
    void OnInputStart() override;
    void OnInputEnd() override;
};

}  // namespace Keltra::Input
