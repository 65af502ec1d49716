/*
 * Returns the override whenever one is set, even zero or a negative figure, and otherwise asks SDL
 * on each call.
 */
#include "engine/render/SystemInfo.h"

#include <SDL2/SDL_cpuinfo.h>

namespace Engine {

namespace {
std::optional<int>& Override() {
    static std::optional<int> value;
    return value;
}
}  // namespace

int SystemInfo::systemMemorySize() {
    if (Override()) return *Override();
    return SDL_GetSystemRAM();
}

void SystemInfo::SetSystemMemorySizeOverride(std::optional<int> megabytes) {
    Override() = megabytes;
}

}  // namespace Engine
