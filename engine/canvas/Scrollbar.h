#pragma once
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Selectable.h"
#include "engine/core/Signal.h"

namespace Engine {

// A handle that slides along its parent rectangle: value 0..1 is where it is, size 0..1 how much of the track
// it covers. Dragging the handle changes the value; a scroll view keeps both in step with its content.
class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    const char* TypeName() const override { return "Scrollbar"; }
    static void Reflect(Reflector<Scrollbar>& r);

    Handle<RectTransform> handleRect;
    Signal<float> onValueChanged;

    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s);

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    int axis() const {
        return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    }
    bool reversed() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }

    Direction direction_ = Direction::LeftToRight;
    float value_ = 0.0f;
    float size_ = 0.2f;
    Vector2 offset_;
};

TOLVARAN_ENUM_NAMES(Scrollbar::Direction, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");

}  // namespace Engine
