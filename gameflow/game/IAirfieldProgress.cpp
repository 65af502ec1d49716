/*
 * Keeps one non-owning pointer to the current implementation and supplies the fallback index when
 * there is none.
 */
#include "gameflow/game/IAirfieldProgress.h"

namespace {
IAirfieldProgress* registered = nullptr;
}

void IAirfieldProgress::Register(IAirfieldProgress* progress) {
    registered = progress;
}

void IAirfieldProgress::Unregister(IAirfieldProgress* progress) {
    // If B has replaced A, a late Unregister(A) leaves B in place.
    if (registered == progress) registered = nullptr;
}

IAirfieldProgress* IAirfieldProgress::Registered() {
    return registered;
}

int IAirfieldProgress::LastCompletedIndex() {
    return registered ? registered->LastCompletedMissionIndex() : -1;
}
