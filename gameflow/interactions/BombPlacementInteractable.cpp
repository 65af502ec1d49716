/*
 * Registers the placement spot as a component; its methods are inline.
 */
#include "gameflow/interactions/BombPlacementInteractable.h"

#include "engine/data/ComponentRegistry.h"

namespace Keltra::Interactions {

TOLVARAN_COMPONENT(BombPlacementInteractable, "BombPlacementInteractable");

}  // namespace Keltra::Interactions
