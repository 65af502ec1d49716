#pragma once

#include <optional>

namespace Engine {

// Facts about the device the game runs on.
class SystemInfo {
public:
    // Physical memory in megabytes, as the operating system reports it (or the injected figure).
    static int systemMemorySize();
    // Tests and scripted runs pretend to be another device; nullopt goes back to the real figure.
    static void SetSystemMemorySizeOverride(std::optional<int> megabytes);
};

}  // namespace Engine
