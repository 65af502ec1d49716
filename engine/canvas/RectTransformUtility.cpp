/*
 * Projects screen points along the canvas z axis onto a rectangle's plane and converts them into
 * its local space; the hit test builds on that conversion. CanvasBounds works from the rectangle's
 * corners instead and needs a non-null rect.
 */
#include "engine/canvas/RectTransformUtility.h"

#include <cmath>

#include "engine/canvas/RectTransform.h"
#include "engine/core/Transform.h"

namespace Engine {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              Vector2& local) {
    if (!rect || !rect->gameObject()) return false;
    const Transform* t = rect->transform();
    const Vector3 origin = t->position();
    const Vector3 normal = t->rotation() * Vector3::forward();
    if (std::fabs(normal.z) < 1e-6f) return false;
    // Solves the plane equation normal · (p - origin) = 0 for z, so normal.z must not be near
    // zero. With origin (0, 0, 0) and normal (0.6, 0, 0.8), a point at x = 8 gets z = -(8 * 0.6) /
    // 0.8 = -6.
    const float z =
        origin.z - ((screenPoint.x - origin.x) * normal.x + (screenPoint.y - origin.y) * normal.y) / normal.z;
    local = Vector2(t->InverseTransformPoint({screenPoint.x, screenPoint.y, z}));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local)) return false;
    return rect->rect().Contains(local);
}

Rect RectTransformUtility::CanvasBounds(const RectTransform* rect) {
    Vector3 c[4];
    rect->GetWorldCorners(c);
    float xMin = c[0].x, xMax = c[0].x, yMin = c[0].y, yMax = c[0].y;
    for (int i = 1; i < 4; ++i) {
        xMin = Mathf::Min(xMin, c[i].x);
        xMax = Mathf::Max(xMax, c[i].x);
        yMin = Mathf::Min(yMin, c[i].y);
        yMax = Mathf::Max(yMax, c[i].y);
    }
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

}  // namespace Engine
