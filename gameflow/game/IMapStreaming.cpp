/*
 * Keeps one non-owning pointer to the current implementation; callers of Registered must handle
 * null.
 */
#include "gameflow/game/IMapStreaming.h"

namespace {
IMapStreaming* registered = nullptr;
}

void IMapStreaming::Register(IMapStreaming* streaming) {
    registered = streaming;
}

void IMapStreaming::Unregister(IMapStreaming* streaming) {
    // A replaced implementation that unregisters late does not remove its successor.
    if (registered == streaming) registered = nullptr;
}

IMapStreaming* IMapStreaming::Registered() {
    return registered;
}

bool IMapStreaming::IsMapPresent() {
    return registered && registered->IsPresent();
}
