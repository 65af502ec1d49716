#pragma once
#include "engine/math/Vector2.h"

namespace Engine {

// One touch slot. Screen positions are in window pixels with the origin at the bottom left, y up.
struct Finger {
    int index = -1;
    bool isActive = false;
    Vector2 screenPosition;
    // Raw movement since the previous frame's input pass.
    Vector2 delta;
};

}  // namespace Engine
