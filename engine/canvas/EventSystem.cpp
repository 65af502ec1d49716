/*
 * Turns pointer positions into hover, press, drag and click calls on canvas objects. Positions go
 * through MoveTo, which raycasts and updates hover before the press or drag logic looks at the
 * result. PointerDown records the press position and targets in the pointer's PointerEventData;
 * ProcessDrag reads them, and Release uses what is left of them to decide on up, click and end
 * drag. Objects are held as handles and the state as a shared pointer, because handlers can
 * destroy objects or call back in here.
 */
#include "engine/canvas/EventSystem.h"

#include <algorithm>

#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/ExecuteEvents.h"
#include "engine/canvas/Selectable.h"

namespace Engine {

EventSystem::EventSystem(CanvasSystem& canvases) : canvases_(canvases) {}

EventSystem* EventSystem::current() {
    CanvasSystem* s = CanvasSystem::Current();
    return s ? &s->events() : nullptr;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) {
    return canvases_.RaycastAll(screenPoint);
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

// Creates the state on first use. Callers keep the shared pointer while they work, since a handler
// that lifts the same pointer erases the map entry.
std::shared_ptr<PointerEventData> EventSystem::Pointer(int pointerId) {
    auto& p = pointers_[pointerId];
    if (!p) {
        p = std::make_shared<PointerEventData>();
        p->pointerId = pointerId;
    }
    return p;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    selected_.Reset(go);
}

namespace {

bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* go) {
    return ancestor && go && go->transform()->IsChildOf(ancestor->transform());
}

// Walks up from a to the first object that also contains b; null when either is null or they share
// no ancestor. UpdateHover stops both chains there.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (Transform* t = a ? a->transform() : nullptr; t; t = t->parent())
        if (IsAncestorOrSelf(t->gameObject(), b)) return t->gameObject();
    return nullptr;
}

}  // namespace

// Handlers may destroy objects on the spot, so the chains are taken before any handler runs and every object
// is checked again before it is used.
void EventSystem::UpdateHover(PointerEventData& p, GameObject* newEnterPtr) {
    const Handle<GameObject> newEnter(newEnterPtr);
    // Also taken when the object last entered has been destroyed: its surviving ancestors are
    // still in hovered and get their exit here, then the new chain is entered from scratch.
    if (!newEnter || !p.pointerEnter) {
        const auto hovered = p.hovered;
        p.hovered.clear();
        p.pointerEnter.Reset();
        for (auto& h : hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(h.Get(), p, PointerEventType::PointerExit,
                                                        &IPointerExitHandler::OnPointerExit);
        if (!newEnter) return;
    }
    if (p.pointerEnter.Get() == newEnter.Get()) return;
    // Moving from a label to an icon in the same button makes the button the common object: the
    // label exits, the icon enters and the button hears nothing.
    GameObject* common = CommonRoot(p.pointerEnter.Get(), newEnter.Get());
    std::vector<Handle<GameObject>> leaving, entering;
    for (Transform* t = p.pointerEnter ? p.pointerEnter->transform() : nullptr;
         t && t->gameObject() != common; t = t->parent())
        leaving.emplace_back(t->gameObject());
    for (Transform* t = newEnter->transform(); t && t->gameObject() != common; t = t->parent())
        entering.emplace_back(t->gameObject());
    p.pointerEnter = newEnter;
    for (auto& h : leaving) {
        GameObject* go = h.Get();
        p.hovered.erase(std::remove_if(p.hovered.begin(), p.hovered.end(),
                                       [go](const Handle<GameObject>& x) { return !x || x.Get() == go; }),
                        p.hovered.end());
        ExecuteEvents::Execute<IPointerExitHandler>(go, p, PointerEventType::PointerExit,
                                                    &IPointerExitHandler::OnPointerExit);
    }
    for (auto& h : entering) {
        if (!h) continue;
        p.hovered.push_back(h);
        ExecuteEvents::Execute<IPointerEnterHandler>(h.Get(), p, PointerEventType::PointerEnter,
                                                     &IPointerEnterHandler::OnPointerEnter);
    }
}

void EventSystem::MoveTo(PointerEventData& p, Vector2 position) {
    // The delta is taken before position is overwritten, and both are set before the hover
    // handlers run, which receive this same data.
    p.delta = position - p.position;
    p.position = position;
    const std::vector<RaycastResult> hits = canvases_.RaycastAll(position);
    p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    UpdateHover(p, p.pointerCurrentRaycast.gameObject.Get());
}

void EventSystem::PointerDown(int pointerId, Vector2 position) {
    std::shared_ptr<PointerEventData> pointer = Pointer(pointerId);
    PointerEventData& p = *pointer;
    // A down without the previous up (a lost touch end): finish that press first.
    if (p.pressed) Release(p);
    MoveTo(p, position);
    // MoveTo measured the jump from the pointer's last position, which is no movement of this
    // press.
    p.delta = Vector2::zero();
    p.pressed = true;
    p.dragging = false;
    p.eligibleForClick = true;
    // Set before the handlers run, so that one of them may clear it and have the drag begin on the
    // next move, whatever the distance.
    p.useDragThreshold = true;
    p.pressPosition = position;
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    const Handle<GameObject> over = p.pointerCurrentRaycast.gameObject;

    // Pressing somewhere other than the selected control drops the selection.
    if (GameObject* sel = selected_.Get()) {
        // Compares the nearest Selectable upward, so pressing a label inside the selected button
        // keeps the selection.
        Selectable* underPointer = over ? over->GetComponentInParent<Selectable>() : nullptr;
        if (!underPointer || underPointer->gameObject() != sel) selected_.Reset();
    }

    GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over.Get(), p, PointerEventType::PointerDown, &IPointerDownHandler::OnPointerDown);
    if (!press)
        press =
            ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get(), PointerEventType::PointerClick);
    p.pressTarget.Reset(press);
    p.rawPressTarget = over;
    // Looked up apart from the press target: a button can be pressed while the scroll view above
    // it is remembered for dragging.
    p.pointerDrag.Reset(ExecuteEvents::GetEventHandler<IDragHandler>(over.Get(), PointerEventType::Drag));
    if (p.pointerDrag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            p.pointerDrag.Get(), p, PointerEventType::InitializePotentialDrag,
            &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::PointerMove(int pointerId, Vector2 position) {
    std::shared_ptr<PointerEventData> pointer = Pointer(pointerId);
    PointerEventData& p = *pointer;
    MoveTo(p, position);
    if (p.delta.sqrMagnitude() > 0.0f) {
        auto hovered = p.hovered;
        for (auto& h : hovered)
            ExecuteEvents::Execute<IPointerMoveHandler>(h.Get(), p, PointerEventType::PointerMove,
                                                        &IPointerMoveHandler::OnPointerMove);
    }
    // Runs for a move of zero length too, so a drag in progress can get OnDrag with a zero delta.
    if (p.pressed) ProcessDrag(p);
}

void EventSystem::ProcessDrag(PointerEventData& p) {
    const float threshold = static_cast<float>(pixelDragThreshold);
    // Compares squared lengths: with the threshold at 10, a move of (6, 8) gives 36 + 64 = 100 and
    // counts, while (6, 7) gives 85 and does not.
    const bool pastThreshold = (p.position - p.pressPosition).sqrMagnitude() >= threshold * threshold;
    if (pastThreshold) p.eligibleForClick = false;
    if (!p.pointerDrag) return;
    if (!p.dragging && (pastThreshold || !p.useDragThreshold)) {
        ExecuteEvents::Execute<IBeginDragHandler>(p.pointerDrag.Get(), p, PointerEventType::BeginDrag,
                                                  &IBeginDragHandler::OnBeginDrag);
        p.dragging = true;
    }
    if (!p.dragging) return;
    if (p.pressTarget && p.pressTarget.Get() != p.pointerDrag.Get()) {
        const Handle<GameObject> press = p.pressTarget;
        p.eligibleForClick = false;
        // Cleared before the up is sent, so Release finds no press target and sends neither a
        // second up nor a click.
        p.pressTarget.Reset();
        p.rawPressTarget.Reset();
        ExecuteEvents::Execute<IPointerUpHandler>(press.Get(), p, PointerEventType::PointerUp,
                                                  &IPointerUpHandler::OnPointerUp);
    }
    ExecuteEvents::Execute<IDragHandler>(p.pointerDrag.Get(), p, PointerEventType::Drag,
                                         &IDragHandler::OnDrag);
}

void EventSystem::Release(PointerEventData& p) {
    const Handle<GameObject> press = p.pressTarget;
    ExecuteEvents::Execute<IPointerUpHandler>(press.Get(), p, PointerEventType::PointerUp,
                                              &IPointerUpHandler::OnPointerUp);
    // Looked up after OnPointerUp has run, from the object now under the pointer; a press that
    // slid onto another control finds a different handler and is no click.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(
        p.pointerCurrentRaycast.gameObject.Get(), PointerEventType::PointerClick);
    if (press && press.Get() == clickHandler && p.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(press.Get(), p, PointerEventType::PointerClick,
                                                     &IPointerClickHandler::OnPointerClick);
    if (p.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(p.pointerDrag.Get(), p, PointerEventType::EndDrag,
                                                &IEndDragHandler::OnEndDrag);
    p.pressed = false;
    p.dragging = false;
    p.eligibleForClick = false;
    p.pressTarget.Reset();
    p.rawPressTarget.Reset();
    p.pointerDrag.Reset();
}

void EventSystem::PointerUp(int pointerId, Vector2 position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    std::shared_ptr<PointerEventData> pointer = it->second;
    PointerEventData& p = *pointer;
    // Replays the last stretch as a move, so a flick whose movement arrives with the up still
    // crosses the threshold before Release judges the click.
    if (p.pressed && position != p.position) {
        MoveTo(p, position);
        ProcessDrag(p);
    }
    if (p.pressed) Release(p);
    UpdateHover(p, nullptr);
    // Erased by id, since a handler may have changed the map and left the iterator invalid.
    pointers_.erase(pointerId);
}

}  // namespace Engine
