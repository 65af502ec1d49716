/*
 * Registers the mask component, which adds no state of its own.
 */
#include "engine/canvas/RectMask2D.h"

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(RectMask2D, "RectMask2D");

}  // namespace Engine
