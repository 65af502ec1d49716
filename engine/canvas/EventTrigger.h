/*
 * Routes ten kinds of pointer event to registered callbacks. The event system asks HandlesEvent
 * first, which is true while an entry of that type exists, and then calls the matching On method,
 * which passes its own type to Dispatch. Dispatch goes through the shared entry list and runs the
 * callbacks stored under that type.
 */
#pragma once
#include <functional>
#include <vector>

#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/core/Component.h"

namespace Engine {

using EventTriggerType = PointerEventType;

// Calls back for chosen pointer events on its object. It only takes the event types it has entries for, so a
// trigger listening for clicks does not swallow drags meant for a scroll view above it.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IPointerMoveHandler {
public:
    using Callback = std::function<void(PointerEventData&)>;

    const char* TypeName() const override { return "EventTrigger"; }

    // Several entries of one type may coexist, and adding the same callback twice makes it run
    // twice.
    void AddEntry(EventTriggerType type, Callback callback);
    void RemoveEntries(EventTriggerType type);

    // The handler interfaces inherit IEventSystemHandler virtually, so this single override
    // answers for all ten of them.
    bool HandlesEvent(PointerEventType type) const override;

    // The type passed on must be the one HandlesEvent was asked about, or an accepted event would
    // find no callbacks.
    void OnPointerEnter(PointerEventData& e) override { Dispatch(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Dispatch(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Dispatch(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Dispatch(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Dispatch(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Dispatch(EventTriggerType::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { Dispatch(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Dispatch(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Dispatch(EventTriggerType::EndDrag, e); }
    void OnPointerMove(PointerEventData& e) override { Dispatch(EventTriggerType::PointerMove, e); }

private:
    struct Entry {
        EventTriggerType type;
        Callback callback;
    };
    // The callbacks get the same event data in turn, so a change made by one is seen by the next.
    void Dispatch(EventTriggerType type, PointerEventData& e);
    std::vector<Entry> entries_;
};

}  // namespace Engine
