#pragma once
#include "engine/math/Vector2.h"

namespace Engine {

// A pointer change for the UI: a finger in a touch slot, or the mouse when it is not simulating touch.
struct PointerEvent {
    enum class Type { Down, Move, Up };
    static constexpr int kMousePointerId = -1;

    Type type = Type::Move;
    // The finger's touch slot, or kMousePointerId.
    int pointerId = kMousePointerId;
    bool isTouch = false;
    Vector2 position;  // window pixels, origin bottom left, y up
    Vector2 delta;
};

}  // namespace Engine
