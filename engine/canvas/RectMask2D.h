#pragma once
#include "engine/core/Component.h"

namespace Engine {

// Clips everything below to this node's rectangle (canvas-space bounds) without needing a graphic.
class RectMask2D : public Behaviour {
public:
    const char* TypeName() const override { return "RectMask2D"; }
};

}  // namespace Engine
