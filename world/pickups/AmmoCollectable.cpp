#include "world/pickups/AmmoCollectable.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventArgs.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"

namespace Keltra::Pickups {

TOLVARAN_COMPONENT(AmmoCollectable, "AmmoCollectable");

void AmmoCollectable::Collect() {
    // One record for every ammunition pickup, its value set right before each raise.
    static Events::EventArgs<int> args(0);
    args.value = amount;
    Events::EventSystem::CallEvent(GameEvent::AddAmmoMag, args);
}

}  // namespace Keltra::Pickups
