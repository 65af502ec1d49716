#pragma once
#include "engine/canvas/EnumNames.h"
#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Scrollbar.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace Engine {

// Scrolls a content rectangle inside a viewport (the content is a child of the viewport) by dragging. Elastic
// movement lets the content be pulled past its edges against a growing resistance and springs it back;
// clamped stops it at the edges; inertia keeps it gliding after release. Normalised positions are 0 when the
// content's left (bottom) edge is at the viewport's, 1 at the other end. The drag callbacks are public so
// that another component that receives the pointer (a button on the content, say) can pass drags on.
class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    enum class ScrollbarVisibility { Permanent, AutoHide };

    const char* TypeName() const override { return "ScrollRect"; }
    static void Reflect(Reflector<ScrollRect>& r);

    Handle<RectTransform> content;
    // The scroll view's own rectangle when unset.
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the content takes (roughly) to spring back.
    float elasticity = 0.1f;
    bool inertia = true;
    // Fraction of the velocity left after one second.
    float decelerationRate = 0.135f;
    // Listened to from when the scroll view is enabled; set them before that (or re-enable it).
    Handle<Scrollbar> horizontalScrollbar;
    Handle<Scrollbar> verticalScrollbar;
    ScrollbarVisibility horizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility verticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    // The normalised position after every movement.
    Signal<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vector2::zero(); }
    bool isDragging() const { return dragging_; }

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value);

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds& o) const { return min == o.min && max == o.max; }
    };
    RectTransform* viewRect() const;
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    float NormalizedPosition(int axis);
    void SetNormalizedPosition(float value, int axis);
    void UpdateScrollbars(Vector2 offset);
    void UpdateScrollbarVisibility();
    void UpdatePrevData();

    Bounds viewBounds_, contentBounds_;
    Bounds prevViewBounds_, prevContentBounds_;
    Vector2 prevPosition_;
    Vector2 velocity_;
    Vector2 pointerStartLocalCursor_;
    Vector2 contentStartPosition_;
    bool dragging_ = false;
};

TOLVARAN_ENUM_NAMES(ScrollRect::MovementType, "Unrestricted", "Elastic", "Clamped");
TOLVARAN_ENUM_NAMES(ScrollRect::ScrollbarVisibility, "Permanent", "AutoHide");

}  // namespace Engine
