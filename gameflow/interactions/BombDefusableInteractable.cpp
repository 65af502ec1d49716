/*
 * Registers the defuse spot as a component; its methods are inline.
 */
#include "gameflow/interactions/BombDefusableInteractable.h"

#include "engine/data/ComponentRegistry.h"

namespace Keltra::Interactions {

TOLVARAN_COMPONENT(BombDefusableInteractable, "BombDefusableInteractable");

}  // namespace Keltra::Interactions
