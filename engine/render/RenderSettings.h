#pragma once

#include "engine/math/Color.h"

namespace Engine {

// Scene-wide lighting terms.
class RenderSettings {
public:
    static Color ambientLight();
    static void SetAmbientLight(Color color);
};

}  // namespace Engine
