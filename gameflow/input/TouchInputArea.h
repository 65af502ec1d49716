#pragma once
#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/input/Finger.h"
#include "engine/math/Vector3.h"

namespace Keltra::Input {

// A screen area that follows one finger from the moment it goes down inside the area until it lifts: the base
// of the floating joystick, the look pad and the steering wheels. A second finger on the same area does not
// take over until the first one lifts. The sensitive rectangle is sized to a percentage of its parent (the
// canvas). Screen positions are in pixels, y up, z 0. Main thread.
class TouchInputArea : public Engine::Behaviour,
                       public Engine::IPointerDownHandler,
                       public Engine::IPointerUpHandler {
public:
    Engine::Handle<Engine::RectTransform> canvasRectTransform;  // the parent's rectangle when not given
    Engine::Handle<Engine::RectTransform> clickAreaRectTransform;
    float widthPrecent = 50.0f;
    float heightPrecent = 50.0f;

    // The last finger that touched the screen anywhere.
    Engine::Finger lastFingerDown;
    // The touch slot of the followed finger; -1 when none.
    int trackedFingerIndex = -1;
    Engine::Vector3 touchStartPosition;
    Engine::Vector3 touchCurrentPosition;
    // The followed finger's raw movement this frame times the frame time.
    Engine::Vector3 touchDelta;

    bool IsTouching() const { return trackedFingerIndex != -1; }

    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;

    // Sizes the sensitive rectangle to the percentages of the parent rectangle (when both exist).
    void ApplySize();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual void OnInputStart() = 0;
    virtual void OnInputEnd() = 0;

    template <class T>
    static void ReflectArea(Engine::Reflector<T>& r) {
        r.template Field<Engine::Handle<Engine::RectTransform>>("canvasRectTransform",
                                                                &TouchInputArea::canvasRectTransform);
        r.template Field<Engine::Handle<Engine::RectTransform>>("clickAreaRectTransform",
                                                                &TouchInputArea::clickAreaRectTransform);
        r.template Field<float>("widthPrecent", &TouchInputArea::widthPrecent);
        r.template Field<float>("heightPrecent", &TouchInputArea::heightPrecent);
    }

private:
    void OnFingerDown(const Engine::Finger& finger);
    void StopFollowing();

    bool listensToFingers_ = false;
};

}  // namespace Keltra::Input
