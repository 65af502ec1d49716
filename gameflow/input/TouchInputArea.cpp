/*
 * Follows one finger over a rectangle of the canvas. The input manager's signal stores the newest
 * finger, and the pointer-down handler then adopts that finger's index, so the signal has to
 * arrive before the canvas event. Update polls the adopted finger until a pointer-up or a disable
 * ends the touch.
 */
#include "gameflow/input/TouchInputArea.h"

#include "engine/canvas/PointerEventData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputManager.h"

namespace Keltra::Input {

void TouchInputArea::Start() {
    Engine::InputManager::Current().fingerDown.Connect(this, &TouchInputArea::OnFingerDown);
    listensToFingers_ = true;
    if (!canvasRectTransform)
        if (Engine::Transform* parent = transform()->parent())
            canvasRectTransform = parent->gameObject()->GetComponent<Engine::RectTransform>();
    ApplySize();
}

// The default 50 percent turns a 1920 by 1080 parent into a 960 by 540 area. Start applies this
// once, so a later change of the percentages needs another call.
void TouchInputArea::ApplySize() {
    Engine::RectTransform* canvas = canvasRectTransform.Get();
    Engine::RectTransform* area = clickAreaRectTransform.Get();
    if (!canvas || !area) return;
    const Engine::Rect parent = canvas->rect();
    area->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal,
                                    parent.width * widthPrecent / 100.0f);
    area->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical,
                                    parent.height * heightPrecent / 100.0f);
}

void TouchInputArea::OnFingerDown(const Engine::Finger& finger) {
    lastFingerDown = finger;
}

void TouchInputArea::OnPointerDown(Engine::PointerEventData&) {
    // The first finger keeps the area; the mouse without touch simulation is no finger at all.
    if (IsTouching() || lastFingerDown.index < 0) return;
    trackedFingerIndex = lastFingerDown.index;
    touchStartPosition = {lastFingerDown.screenPosition.x, lastFingerDown.screenPosition.y, 0.0f};
    touchCurrentPosition = touchStartPosition;
    touchDelta = Engine::Vector3::zero();
    OnInputStart();
}

void TouchInputArea::OnPointerUp(Engine::PointerEventData& eventData) {
    // Only the followed finger's lift ends the touch, not that of a finger the area ignored.
    if (!IsTouching() || eventData.pointerId != trackedFingerIndex) return;
    StopFollowing();
}

// The index is cleared before the hook, so IsTouching is already false inside OnInputEnd; the
// joystick's homing routine, which loops while nothing is touched, relies on that.
void TouchInputArea::StopFollowing() {
    trackedFingerIndex = -1;
    OnInputEnd();
}

void TouchInputArea::Update() {
    if (!IsTouching()) return;
    const Engine::Finger finger = Engine::InputManager::Current().GetFinger(trackedFingerIndex);
    // An inactive slot leaves the last position and delta in place and does not end the touch.
    if (!finger.isActive) return;
    touchDelta = Engine::Vector3(finger.delta.x, finger.delta.y, 0.0f) * Engine::Time::deltaTime();
    touchCurrentPosition = {finger.screenPosition.x, finger.screenPosition.y, 0.0f};
}

// Runs even when no finger is followed, so OnInputEnd must cope with having had no OnInputStart.
void TouchInputArea::OnDisable() {
    StopFollowing();
}

void TouchInputArea::OnDestroy() {
    if (listensToFingers_)
        if (auto* input = Engine::Runtime::Current()
                              ? Engine::Runtime::Current()->GetSystem<Engine::InputManager>()
                              : nullptr)
            input->fingerDown.Disconnect(this, &TouchInputArea::OnFingerDown);
    OnInputEnd();
}

}  // namespace Keltra::Input
