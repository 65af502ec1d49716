/*
 * Holds one process-wide pointer to the current path source: the latest registration replaces the
 * one before, and Current gives null while none is registered.
 */
#include "engine/ai/IAiPathSource.h"
#include "engine/core/StaticResets.h"

namespace Engine {

namespace {
IAiPathSource* current = nullptr;
}

void AiPathSources::Register(IAiPathSource* source) {
    current = source;
}

void AiPathSources::Unregister(IAiPathSource* source) {
    if (current == source) current = nullptr;
}

IAiPathSource* AiPathSources::Current() {
    return current;
}

void AiPathSources::ResetForTesting() {
    current = nullptr;
}

TOLVARAN_STATIC_RESET(&AiPathSources::ResetForTesting);

}  // namespace Engine
