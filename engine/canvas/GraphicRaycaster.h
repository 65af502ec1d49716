#pragma once
#include "engine/core/Component.h"

namespace Engine {

// Lets pointers hit the graphics of its canvas. A canvas without one (on itself or on a canvas above) takes
// no pointer events; switching it off makes the canvas click-through while it still draws.
class GraphicRaycaster : public Behaviour {
public:
    const char* TypeName() const override { return "GraphicRaycaster"; }
};

}  // namespace Engine
