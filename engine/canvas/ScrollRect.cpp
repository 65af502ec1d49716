/*
 * Moves the content by the pointer's travel during a drag, then lets LateUpdate spring or glide
 * it, track its velocity and report changes to scrollbars and listeners. These paths share
 * viewBounds_ and contentBounds_, both in the view's local space, so UpdateBounds has to run
 * before offsets or normalised positions are worked out. While the component is enabled, scrollbar
 * changes come back through SetNormalizedPosition, and the bars are updated without notification
 * so the two don't drive each other.
 */
#include "engine/canvas/ScrollRect.h"

#include <cmath>

#include "engine/canvas/RectTransformUtility.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(ScrollRect, "ScrollRect");

void ScrollRect::Reflect(Reflector<ScrollRect>& r) {
    r.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .Field("horizontalScrollbarVisibility", &ScrollRect::horizontalScrollbarVisibility)
        .Field("verticalScrollbarVisibility", &ScrollRect::verticalScrollbarVisibility);
}

namespace {
// Resistance when pulled past an edge: the further out, the less the content follows.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // Grows with the overshoot but stays below viewSize, and keeps the overshoot's sign. For a
    // view of 100, an overshoot of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return RectTransform::Of(gameObject());
}

// Takes the content's corners through canvas space into the view's local space, so the content's
// own scale and rotation are included in the bounds.
void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    const Rect vr = view->rect();
    viewBounds_ = {vr.min(), vr.max()};
    RectTransform* c = content.Get();
    if (!c) {
        contentBounds_ = {};
        return;
    }
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 min = Vector2::positiveInfinity(), max = Vector2::negativeInfinity();
    for (const Vector3& corner : corners) {
        const Vector2 p(view->transform()->InverseTransformPoint(corner));
        min = Vector2::Min(min, p);
        max = Vector2::Max(max, p);
    }
    // Content smaller than the view is treated as view-sized, placed by its pivot.
    const Vector2 pivot = c->pivot();
    // Pads each short axis to exactly the view's size, split by the pivot. With a view of 100,
    // content of 60 and a pivot of 1, all 40 goes below min and the content's upper edge stays
    // put. CalculateOffset depends on the content never being smaller than the view.
    for (int a = 0; a < 2; ++a) {
        const float excess = viewBounds_.size()[a] - (max[a] - min[a]);
        if (excess > 0.0f) {
            min[a] -= excess * pivot[a];
            max[a] += excess * (1.0f - pivot[a]);
        }
    }
    contentBounds_ = {min, max};
}

// Returns the correction that brings the content, once moved by delta, back to covering the view;
// zero on an axis that is already covered or not scrollable. With a view of 0..100 and content of
// 0..300, a delta of 20 leaves a gap at the lower edge and gives -20. Since the content is at
// least view-sized, a gap can't open at both ends, so the else-if is enough.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    const Vector2 min = contentBounds_.min + delta;
    const Vector2 max = contentBounds_.max + delta;
    const bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a]) continue;
        if (min[a] > viewBounds_.min[a])
            offset[a] = viewBounds_.min[a] - min[a];
        else if (max[a] < viewBounds_.max[a])
            offset[a] = viewBounds_.max[a] - max[a];
    }
    return offset;
}

// Holds disabled axes at their current position, and refreshes the bounds after a move so that
// later reads in the same frame see the content where it now is.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 current = c->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position.x != current.x || position.y != current.y) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // Stops a running glide at the press, before it is known whether a drag will follow.
    velocity_ = Vector2::zero();
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !content) return;
    UpdateBounds();
    pointerStartLocalCursor_ = Vector2::zero();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                             pointerStartLocalCursor_);
    // Pointer and content starts are recorded together, because OnDrag works out each position
    // from this pair.
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position, local))
        return;
    UpdateBounds();
    // Measured from the start of the drag rather than added up step by step, so edge corrections
    // don't accumulate and the content lines up with the pointer again when it returns.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
    // contentBounds_ describes the content where it is now, so the delta is taken from the current
    // position and not from the drag's start.
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    // The offset has already put the content back on the edge; this gives back the damped part of
    // the pull. Pulled 100 past the edge of a 100 view, it ends about 35.5 beyond the edge.
    if (movementType == MovementType::Elastic) {
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0.0f) position[a] -= RubberDelta(offset[a], viewBounds_.size()[a]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is kept, so LateUpdate can carry the glide on from here.
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset(Vector2::zero());
    if (!dragging_ && (offset != Vector2::zero() || velocity_ != Vector2::zero()) && dt > 0.0f) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // The spring's target is the edge itself. It starts from the current velocity, so a
            // glide that runs over the edge flows into the spring without a jolt.
            if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
                float speed = velocity_[a];
                position[a] = Mathf::SmoothDamp(position[a], position[a] + offset[a], speed, elasticity,
                                                Mathf::Infinity, dt);
                if (std::fabs(speed) < 1.0f) speed = 0.0f;
                velocity_[a] = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 is down to about 135 after one second, however many frames that
                // took. The cut-off below 1 ends the long tail.
                velocity_[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[a]) < 1.0f) velocity_[a] = 0.0f;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0.0f;
            }
        }
        // Checks the planned move before it is applied, so a glide stops at the edge instead of
        // passing it.
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    // Smooths the drag speed for use after release. With dt = 0.02 the new sample weighs 0.2, so
    // going from rest to 500 gives 100 in the first frame, and holding the pointer still lets the
    // speed fade. This must come before UpdatePrevData, which overwrites prevPosition_.
    if (dragging_ && inertia && dt > 0.0f) {
        const Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10.0f);
    }
    // Comparing the bounds as well as the position also catches a resized view or content. The
    // snapshot is taken after the listeners run, so a move they make themselves doesn't raise
    // another event next frame.
    if (!(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
        c->anchoredPosition() != prevPosition_) {
        UpdateScrollbars(offset);
        onValueChanged.Invoke(normalizedPosition());
        UpdatePrevData();
    }
    UpdateScrollbarVisibility();
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = content ? content->anchoredPosition() : Vector2::zero();
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
    Scrollbar* bars[2] = {horizontalScrollbar.Get(), verticalScrollbar.Get()};
    for (int a = 0; a < 2; ++a) {
        Scrollbar* bar = bars[a];
        if (!bar) continue;
        const float contentSize = contentBounds_.size()[a];
        // The handle shows the visible share and shrinks while the content is overstretched: a
        // view of 100 over content of 400 gives 0.25, and 20 past the edge gives 0.2.
        bar->SetSize(contentSize > 0.0f
                         ? Mathf::Clamp01((viewBounds_.size()[a] - std::fabs(offset[a])) / contentSize)
                         : 1.0f);
        // The bar clamps its value to 0..1, so a notification here would send overstretched
        // content straight to its edge and cancel its velocity.
        bar->SetValueWithoutNotify(NormalizedPosition(a));
    }
}

void ScrollRect::UpdateScrollbarVisibility() {
    Scrollbar* bars[2] = {horizontalScrollbar.Get(), verticalScrollbar.Get()};
    const ScrollbarVisibility modes[2] = {horizontalScrollbarVisibility, verticalScrollbarVisibility};
    for (int a = 0; a < 2; ++a) {
        if (!bars[a] || modes[a] != ScrollbarVisibility::AutoHide) continue;
        // Content that fits has been padded to the view's size, so the small margin keeps rounding
        // from switching the bar on.
        const bool needed = contentBounds_.size()[a] > viewBounds_.size()[a] + 0.001f;
        if (bars[a]->gameObject()->activeSelf() != needed) bars[a]->gameObject()->SetActive(needed);
    }
}

float ScrollRect::NormalizedPosition(int axis) {
    UpdateBounds();
    const float contentSize = contentBounds_.size()[axis];
    const float viewSize = viewBounds_.size()[axis];
    // With nothing hidden the division below has no usable divisor, so the answer is one end or
    // the other.
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
        return viewBounds_.min[axis] > contentBounds_.min[axis] ? 1.0f : 0.0f;
    // Not clamped, so overstretched content reads below 0 or above 1. With a view of 0..100 and
    // content of -75..325 this is 75 / 300 = 0.25.
    return (viewBounds_.min[axis] - contentBounds_.min[axis]) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.Get();
    if (!c) return;
    UpdateBounds();
    const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    // The inverse of NormalizedPosition: with 300 hidden and a view starting at 0, a value of 0.25
    // wants the content's lower edge at -75. The content is then shifted by the difference from
    // its present edge.
    const float wantedMin = viewBounds_.min[axis] - value * hidden;
    Vector2 position = c->anchoredPosition();
    const float target = position[axis] + wantedMin - contentBounds_.min[axis];
    if (std::fabs(position[axis] - target) > 0.01f) {
        position[axis] = target;
        // Written directly rather than through SetContentAnchoredPosition, so code or a scrollbar
        // can move an axis even when dragging along it is disabled.
        c->SetAnchoredPosition(position);
        velocity_[axis] = 0.0f;
        UpdateBounds();
    }
}

Vector2 ScrollRect::normalizedPosition() {
    return {NormalizedPosition(0), NormalizedPosition(1)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetNormalizedPosition(p.x, 0);
    SetNormalizedPosition(p.y, 1);
}

float ScrollRect::horizontalNormalizedPosition() {
    return NormalizedPosition(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPosition(value, 0);
}
float ScrollRect::verticalNormalizedPosition() {
    return NormalizedPosition(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPosition(value, 1);
}

void ScrollRect::OnEnable() {
    if (Scrollbar* h = horizontalScrollbar.Get())
        h->onValueChanged.Connect(this, &ScrollRect::SetHorizontalNormalizedPosition);
    if (Scrollbar* v = verticalScrollbar.Get())
        v->onValueChanged.Connect(this, &ScrollRect::SetVerticalNormalizedPosition);
}

void ScrollRect::OnDisable() {
    if (Scrollbar* h = horizontalScrollbar.Get())
        h->onValueChanged.Disconnect(this, &ScrollRect::SetHorizontalNormalizedPosition);
    if (Scrollbar* v = verticalScrollbar.Get())
        v->onValueChanged.Disconnect(this, &ScrollRect::SetVerticalNormalizedPosition);
    // Drag and glide are dropped so that neither resumes when the component is enabled again.
    dragging_ = false;
    velocity_ = Vector2::zero();
}

}  // namespace Engine
