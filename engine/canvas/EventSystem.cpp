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

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) { return canvases_.RaycastAll(screenPoint); }

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

std::shared_ptr<PointerEventData> EventSystem::Pointer(int pointerId) {
    auto& p = pointers_[pointerId];
    if (!p) {
        p = std::make_shared<PointerEventData>();
        p->pointerId = pointerId;
    }
    return p;
}

void EventSystem::SetSelectedGameObject(GameObject* go) { selected_.Reset(go); }

namespace {

bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* go) {
    return ancestor && go && go->transform()->IsChildOf(ancestor->transform());
}

GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (Transform* t = a ? a->transform() : nullptr; t; t = t->parent())
        if (IsAncestorOrSelf(t->gameObject(), b)) return t->gameObject();
    return nullptr;
}

}  // namespace

void EventSystem::UpdateHover(PointerEventData& p, GameObject* newEnter) {
    GameObject* oldEnter = p.pointerEnter.Get();
    if (!newEnter || !oldEnter) {
        auto hovered = p.hovered;
        for (auto& h : hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(h.Get(), p, PointerEventType::PointerExit,
                                                        &IPointerExitHandler::OnPointerExit);
        p.hovered.clear();
        p.pointerEnter.Reset();
        if (!newEnter) return;
        oldEnter = nullptr;
    }
    if (oldEnter == newEnter) return;
    GameObject* common = CommonRoot(oldEnter, newEnter);
    for (Transform* t = oldEnter ? oldEnter->transform() : nullptr; t && t->gameObject() != common; t = t->parent()) {
        GameObject* go = t->gameObject();
        ExecuteEvents::Execute<IPointerExitHandler>(go, p, PointerEventType::PointerExit,
                                                    &IPointerExitHandler::OnPointerExit);
        p.hovered.erase(std::remove_if(p.hovered.begin(), p.hovered.end(),
                                       [go](const Handle<GameObject>& h) { return !h || h.Get() == go; }),
                        p.hovered.end());
    }
    p.pointerEnter.Reset(newEnter);
    for (Transform* t = newEnter->transform(); t && t->gameObject() != common; t = t->parent()) {
        GameObject* go = t->gameObject();
        ExecuteEvents::Execute<IPointerEnterHandler>(go, p, PointerEventType::PointerEnter,
                                                     &IPointerEnterHandler::OnPointerEnter);
        p.hovered.emplace_back(go);
    }
}

void EventSystem::MoveTo(PointerEventData& p, Vector2 position) {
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
    p.delta = Vector2::zero();
    p.pressed = true;
    p.dragging = false;
    p.eligibleForClick = true;
    p.useDragThreshold = true;
    p.pressPosition = position;
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    GameObject* over = p.pointerCurrentRaycast.gameObject.Get();

    // Pressing somewhere other than the selected control drops the selection.
    if (GameObject* sel = selected_.Get()) {
        Selectable* underPointer = over ? over->GetComponentInParent<Selectable>() : nullptr;
        if (!underPointer || underPointer->gameObject() != sel) selected_.Reset();
    }

    GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, p, PointerEventType::PointerDown, &IPointerDownHandler::OnPointerDown);
    if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over, PointerEventType::PointerClick);
    p.pressTarget.Reset(press);
    p.rawPressTarget.Reset(over);
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(over, PointerEventType::Drag);
    p.pointerDrag.Reset(drag);
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, p, PointerEventType::InitializePotentialDrag,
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
    if (p.pressed) ProcessDrag(p);
}

void EventSystem::ProcessDrag(PointerEventData& p) {
    const float threshold = static_cast<float>(pixelDragThreshold);
    const bool pastThreshold = (p.position - p.pressPosition).sqrMagnitude() >= threshold * threshold;
    if (pastThreshold) p.eligibleForClick = false;
    GameObject* drag = p.pointerDrag.Get();
    if (!drag) return;
    if (!p.dragging && (pastThreshold || !p.useDragThreshold)) {
        ExecuteEvents::Execute<IBeginDragHandler>(drag, p, PointerEventType::BeginDrag, &IBeginDragHandler::OnBeginDrag);
        p.dragging = true;
    }
    if (!p.dragging) return;
    GameObject* press = p.pressTarget.Get();
    if (press && press != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, p, PointerEventType::PointerUp, &IPointerUpHandler::OnPointerUp);
        p.eligibleForClick = false;
        p.pressTarget.Reset();
        p.rawPressTarget.Reset();
    }
    ExecuteEvents::Execute<IDragHandler>(drag, p, PointerEventType::Drag, &IDragHandler::OnDrag);
}

void EventSystem::Release(PointerEventData& p) {
    GameObject* press = p.pressTarget.Get();
    ExecuteEvents::Execute<IPointerUpHandler>(press, p, PointerEventType::PointerUp, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(
        p.pointerCurrentRaycast.gameObject.Get(), PointerEventType::PointerClick);
    if (press && press == clickHandler && p.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(press, p, PointerEventType::PointerClick,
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
    if (p.pressed && position != p.position) {
        MoveTo(p, position);
        ProcessDrag(p);
    }
    if (p.pressed) Release(p);
    UpdateHover(p, nullptr);
    pointers_.erase(pointerId);
}

}  // namespace Engine
