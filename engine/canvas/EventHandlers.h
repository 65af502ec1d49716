#pragma once

namespace Engine {

struct PointerEventData;

enum class PointerEventType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    PointerMove
};

// Base of the pointer handler interfaces. A component implements the ones it wants; the event system finds
// them on the objects under the pointer and walks up the hierarchy to the nearest that has one. A handler may
// decline an event type it does not use at the moment (the event trigger does for types without entries), so
// it neither receives it nor stops the search there.
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
    virtual bool HandlesEvent(PointerEventType type) const { return true; }
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IPointerMoveHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerMove(PointerEventData& eventData) = 0;
};

}  // namespace Engine
