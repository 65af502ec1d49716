/*
 * Keeps a number within a range and maps it to and from a position along a track. Presses and
 * drags go through UpdateDrag, which turns the pointer position into a 0..1 fraction, then through
 * SetNormalizedValue and SetValue to Set, where values are clamped, stored, drawn and announced.
 * UpdateVisuals runs the other way, from the value to the anchors of the fill and handle.
 */
#include "engine/canvas/Slider.h"

#include "engine/canvas/Image.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(Slider, "Slider");

void Slider::Reflect(Reflector<Slider>& r) {
    ReflectSelectable(r);
    // Range before value, so a value from data is clamped to the range from the same data.
    r.Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction_)
        .Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Property<float>(
            "value", [](const Slider& s) { return s.value(); },
            [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
    // Set returns early when the value itself is unchanged, yet its place in the new range may
    // have moved, so the visuals are updated here regardless.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::normalizedValue() const {
    // With equal bounds there is no fraction to work out, so the slider rests at its start.
    if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(Mathf::Lerp(minValue_, maxValue_, v));
}

void Slider::Set(float v, bool notify) {
    // The bounds may be given in either order: with minValue 10 and maxValue 0, an input of 12
    // becomes 10.
    float clamped = Mathf::Clamp(v, Mathf::Min(minValue_, maxValue_), Mathf::Max(minValue_, maxValue_));
    if (wholeNumbers_) clamped = Mathf::Round(clamped);
    if (clamped == value_) return;
    // Stored and drawn before the signal, so a listener that reads value() gets the new one.
    value_ = clamped;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    if (!gameObject()) return;
    const int a = axis();
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        Image* image = fill->GetComponent<Image>();
        if (image && image->type() == Image::Type::Filled) {
            image->SetFillAmount(n);
        } else {
            Vector2 min = Vector2::zero(), max = Vector2::one();
            // The fill grows from the end where the value is lowest: at n = 0.25 it spans 0..0.25,
            // or 0.75..1 when reversed.
            if (reversed())
                min[a] = 1.0f - n;
            else
                max[a] = n;
            fill->SetAnchors(min, max);
        }
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 min = Vector2::zero(), max = Vector2::one();
        min[a] = max[a] = reversed() ? 1.0f - n : n;
        handle->SetAnchors(min, max);
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* handle = handleRect.Get();
    RectTransform* fill = fillRect.Get();
    RectTransform* area = handle ? handle->parentRect() : (fill ? fill->parentRect() : nullptr);
    if (!area) return;
    const int a = axis();
    const Rect r = area->rect();
    if (r.size()[a] <= 0.0f) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position, local)) return;
    local -= r.position();
    // On a track 200 wide, a pointer 150 from its start with no offset gives t = 0.75. In a range
    // of 0..10 that sets 7.5, or 2.5 when reversed.
    const float t = Mathf::Clamp01((local - offset_)[a] / r.size()[a]);
    SetNormalizedValue(reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (!IsInteractable()) return;
    // An offset left from an earlier grab would shift a press on the bare track.
    offset_ = Vector2::zero();
    RectTransform* handle = handleRect.Get();
    Vector2 local;
    // Grabbing the handle keeps it under the finger instead of jumping its centre there.
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData.position, local)) {
        offset_ = local;
        return;
    }
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsInteractable()) UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings the stored value into the range without telling listeners.
    Set(value_, false);
    UpdateVisuals();
}

}  // namespace Engine
