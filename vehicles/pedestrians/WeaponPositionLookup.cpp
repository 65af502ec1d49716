/*
 * Keeps one static lookup function: Set replaces it, and Find returns false, leaving position
 * untouched, while none is set.
 */
#include "vehicles/pedestrians/WeaponPositionLookup.h"

#include "engine/core/StaticResets.h"

namespace Keltra::Pedestrians {

TOLVARAN_STATIC_RESET(&WeaponPositionLookup::ResetForTesting);

void WeaponPositionLookup::Set(Lookup lookup) {
    lookup_ = std::move(lookup);
}

bool WeaponPositionLookup::Find(const Events::EventArgs<>* payload, Engine::Vector3& position) {
    return lookup_ && lookup_(payload, position);
}

void WeaponPositionLookup::ResetForTesting() {
    lookup_ = nullptr;
}

}  // namespace Keltra::Pedestrians
