#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/canvas/PointerEventData.h"

namespace Engine {

class CanvasSystem;

// Turns pointer input into UI events. Each pointer id (a finger's touch slot, or the mouse) has its own state
// and its own press target, so several fingers work different controls at once.
//
// Down: the nearest pointer-down handler above the topmost hit graphic is pressed (without one, the nearest
// click handler), and the nearest drag handler is remembered. Move: enter and exit follow the pointer; once
// it is the drag threshold away from where it went down it can no longer click, and the drag handler gets
// begin drag and drag (when that is another object than the pressed one, the pressed one is released first).
// Up: the press target gets the up wherever the pointer is, a click when the pointer is still over it and
// never went past the threshold, and a dragging pointer ends its drag. Handlers that are disabled or inactive
// by then get nothing. A lifted pointer leaves everything it was over.
class EventSystem {
public:
    explicit EventSystem(CanvasSystem& canvases);

    // The current runtime's event system, or null.
    static EventSystem* current();

    // Pixels a pointer must move from its press before it drags and can no longer click.
    int pixelDragThreshold = 10;

    void PointerDown(int pointerId, Vector2 position);
    // Also hover: a pointer that is not down moves, enters and exits without pressing.
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position);

    // The state of a pointer that is down or hovering, or null.
    const PointerEventData* GetPointer(int pointerId) const;

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* go);

    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);

private:
    std::shared_ptr<PointerEventData> Pointer(int pointerId);
    void MoveTo(PointerEventData& p, Vector2 position);
    void UpdateHover(PointerEventData& p, GameObject* newEnter);
    void ProcessDrag(PointerEventData& p);
    void Release(PointerEventData& p);

    CanvasSystem& canvases_;
    std::map<int, std::shared_ptr<PointerEventData>> pointers_;
    Handle<GameObject> selected_;
};

}  // namespace Engine
