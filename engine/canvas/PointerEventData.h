#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"

namespace Engine {

class Graphic;

// One hit of a screen point on a graphic.
struct RaycastResult {
    Handle<GameObject> gameObject;
    Handle<Graphic> graphic;
    int sortingOrder = 0;
    // Draw position over all canvases; higher is nearer the viewer.
    int depth = 0;
    Vector2 screenPosition;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

// The state of one pointer (a finger, or the mouse), handed to every handler it reaches.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;
    // Movement since the previous event of this pointer.
    Vector2 delta;
    Vector2 pressPosition;
    // Gets the up and the click: the pointer-down handler (or, without one, the click handler) found at
    // press.
    Handle<GameObject> pressTarget;
    // The object that was actually under the pointer at press.
    Handle<GameObject> rawPressTarget;
    // The deepest object under the pointer now, and everything from it up that the pointer is inside.
    Handle<GameObject> pointerEnter;
    std::vector<Handle<GameObject>> hovered;
    // The nearest drag handler above the press; gets begin drag, drag and end drag.
    Handle<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool pressed = false;
    bool dragging = false;
    // Still a click candidate: cleared once the pointer has moved the drag threshold away from the press.
    bool eligibleForClick = false;
    // A potential-drag handler may clear it so that dragging starts with the first movement.
    bool useDragThreshold = true;
};

}  // namespace Engine
