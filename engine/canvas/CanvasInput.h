#pragma once
#include "engine/math/Vector2.h"

namespace Engine {

// Where pointer input enters the UI: the input layer calls these for each finger (after raising its own
// finger-down notification for the same touch) and for the mouse; tests call them directly. Positions are
// screen pixels, y up, origin bottom left. They go to the current runtime's event system.
class CanvasInput {
public:
    static void PointerDown(int pointerId, Vector2 position);
    static void PointerMove(int pointerId, Vector2 position);
    static void PointerUp(int pointerId, Vector2 position);
};

}  // namespace Engine
