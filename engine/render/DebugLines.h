#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace Engine {

// Lines drawn over the scene for debugging (rays, paths, volumes), by every on-screen camera.
class DebugLines {
public:
    struct Line {
        Vector3 from, to;
        Color color;
        double until;  // unscaled time after which it is gone
        bool depthTest;
    };

    // Shown for `duration` seconds of real time, or for the current frame when 0. Hidden behind geometry when
    // `depthTest`, drawn on top otherwise.
    static void DrawLine(Vector3 from, Vector3 to, Color color = Color::white(), float duration = 0.0f,
                         bool depthTest = true);
    static void DrawRay(Vector3 origin, Vector3 direction, Color color = Color::white(),
                        float duration = 0.0f, bool depthTest = true) {
        DrawLine(origin, origin + direction, color, duration, depthTest);
    }
    static const std::vector<Line>& lines();
};

}  // namespace Engine
