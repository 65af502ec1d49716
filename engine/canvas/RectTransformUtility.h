#pragma once
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class RectTransform;

// Screen points against UI rectangles. Screen and canvas space are the same (pixels, y up), so a screen point
// is carried along the view direction onto the rectangle's plane, which also handles rectangles moved in z or
// turned about their own axes.
class RectTransformUtility {
public:
    // The point in the rectangle's local space (relative to its pivot); false when the rectangle's plane is
    // seen edge-on.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   Vector2& local);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint);
    // The axis-aligned bounds of the rectangle's corners in canvas space.
    static Rect CanvasBounds(const RectTransform* rect);
};

}  // namespace Engine
