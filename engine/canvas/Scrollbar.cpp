/*
 * Maps a value and a size, both 0 to 1, onto the handle's anchors within its parent track, and
 * maps drags on the track back to a value. The value setters and OnDrag all end in Set, which
 * clamps, ignores unchanged values, moves the handle and notifies last, so listeners see the bar
 * already updated.
 */
#include "engine/canvas/Scrollbar.h"

#include "engine/canvas/RectTransformUtility.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(Scrollbar, "Scrollbar");

void Scrollbar::Reflect(Reflector<Scrollbar>& r) {
    ReflectSelectable(r);
    r.Field("handleRect", &Scrollbar::handleRect)
        .Field("direction", &Scrollbar::direction_)
        .Field("size", &Scrollbar::size_)
        .Field("value", &Scrollbar::value_);
}

void Scrollbar::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Scrollbar::SetValue(float v) {
    Set(v, true);
}
void Scrollbar::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Scrollbar::SetSize(float s) {
    const float clamped = Mathf::Clamp01(s);
    if (clamped == size_) return;
    size_ = clamped;
    UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
    const float clamped = Mathf::Clamp01(v);
    if (clamped == value_) return;
    value_ = clamped;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect.Get();
    if (!handle) return;
    const int a = axis();
    // The handle can only travel over the part it doesn't fill. With size 0.25 and value 0.4 the
    // movement is 0.3, giving anchors 0.3..0.55, or 0.45..0.7 when reversed.
    const float movement = Mathf::Clamp01(value_) * (1.0f - size_);
    Vector2 min = Vector2::zero(), max = Vector2::one();
    if (reversed()) {
        min[a] = 1.0f - movement - size_;
        max[a] = 1.0f - movement;
    } else {
        min[a] = movement;
        max[a] = movement + size_;
    }
    handle->SetAnchors(min, max);
}

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
    offset_ = Vector2::zero();
    RectTransform* handle = handleRect.Get();
    Vector2 local;
    // Remembers where the handle was gripped so it doesn't jump to centre on the pointer. A press
    // outside it leaves the offset at zero, which does centre it.
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData.position, local))
        offset_ = local - handle->rect().center();
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
    RectTransform* handle = handleRect.Get();
    RectTransform* track = handle ? handle->parentRect() : nullptr;
    if (!track || !IsInteractable()) return;
    const int a = axis();
    const Rect r = track->rect();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(track, eventData.position, local)) return;
    // Where the handle's lower corner would be, measured from the track's lower corner.
    const float handleLength = r.size()[a] * size_;
    const float corner = (local - offset_ - r.position())[a] - handleLength * 0.5f;
    const float remaining = r.size()[a] * (1.0f - size_);
    // A handle that fills the track has no travel to divide by.
    if (remaining <= 0.0f) return;
    // On a track of 200 with size 0.25, a pointer 100 from the lower corner puts the handle's
    // corner at 75 of 150, so t is 0.5. Set clamps drags beyond the ends.
    const float t = corner / remaining;
    SetValue(reversed() ? 1.0f - t : t);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

}  // namespace Engine
