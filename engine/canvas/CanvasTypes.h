#pragma once
#include "engine/canvas/EnumNames.h"
#include "engine/data/Reflect.h"

namespace Engine {

// Where content sits inside a rectangle (text, layout children). Rows top to bottom, columns left to right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
TOLVARAN_ENUM_NAMES(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");

// 0 at the left (or top), 0.5 in the middle, 1 at the right (or bottom).
inline float HorizontalAlignment(TextAnchor a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
inline float VerticalAlignmentFromTop(TextAnchor a) {
    return static_cast<int>(a) / 3 * 0.5f;
}

// Insets in canvas units, used as layout padding.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    static void Reflect(Reflector<RectOffset>& r) {
        r.Field("left", &RectOffset::left)
            .Field("right", &RectOffset::right)
            .Field("top", &RectOffset::top)
            .Field("bottom", &RectOffset::bottom);
    }
};

}  // namespace Engine
