#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Engine {

// Clips everything below to this node's rectangle (its canvas-space bounds, drawn as a scissor), for drawing
// and for pointer hits. The node's own graphic gives the mask its look and is drawn only with
// showMaskGraphic.
class Mask : public Behaviour {
public:
    const char* TypeName() const override { return "Mask"; }
    static void Reflect(Reflector<Mask>& r) { r.Field("showMaskGraphic", &Mask::showMaskGraphic); }

    bool showMaskGraphic = true;
};

}  // namespace Engine
