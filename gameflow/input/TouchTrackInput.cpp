/*
 * Scales the finger's movement into a rotation axis while the touch lasts, and zeroes the axis at
 * its end, because Update writes nothing afterwards.
 */
#include "gameflow/input/TouchTrackInput.h"

#include "engine/data/ComponentRegistry.h"
#include "gameflow/input/InputSystem.h"

namespace Keltra::Input {

TOLVARAN_COMPONENT(TouchTrackInput, "TouchTrackInput");

void TouchTrackInput::Reflect(Engine::Reflector<TouchTrackInput>& r) {
    ReflectArea(r);
    r.Field("sensitivityX", &TouchTrackInput::sensitivityX);
    r.Field("sensitivityY", &TouchTrackInput::sensitivityY);
}

// The flag is static and shared by all look pads, so the latest start or end decides it.
void TouchTrackInput::OnInputStart() {
    isTracking = true;
}

void TouchTrackInput::Update() {
    TouchInputArea::Update();
    if (IsTouching())
        InputSystem::SetPlayerInputRotationAxis({touchDelta.x * sensitivityX, touchDelta.y * sensitivityY});
}

void TouchTrackInput::OnInputEnd() {
    isTracking = false;
    InputSystem::SetPlayerInputRotationAxis({0.0f, 0.0f});
}

}  // namespace Keltra::Input
