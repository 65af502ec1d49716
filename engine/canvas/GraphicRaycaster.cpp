/*
 * Registers GraphicRaycaster under its name; no behaviour is added here.
 */
#include "engine/canvas/GraphicRaycaster.h"

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(GraphicRaycaster, "GraphicRaycaster");

}  // namespace Engine
