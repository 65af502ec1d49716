#pragma once

#include "engine/math/Color.h"

namespace Engine {

// Scene-wide lighting and fog terms.
//
// Fog blends every mesh toward fogColor by its depth along the camera's view: none before fogStartDistance,
// all of it at fogEndDistance. The end never lies past the drawing camera's far plane, so whatever the far
// plane cuts off has already faded into the fog instead of popping out of view. The default colour is the
// default camera background, so far things fade into the sky.
class RenderSettings {
public:
    static Color ambientLight();
    static void SetAmbientLight(Color color);

    static bool fog();
    static void SetFog(bool on);
    static Color fogColor();
    static void SetFogColor(Color color);
    static float fogStartDistance();
    static float fogEndDistance();
    // Negative distances count as 0; an end before the start is moved to the start.
    static void SetFogDistances(float start, float end);

    // Back to the defaults (a fresh runtime does this).
    static void ResetForTesting();
};

}  // namespace Engine
