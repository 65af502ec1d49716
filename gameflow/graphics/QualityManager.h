#pragma once
#include <array>
#include <map>

namespace Keltra::Graphics {

// Picks the engine's graphics quality level from the device's memory at start-up: the memory is snapped to
// the nearest reference size, and the size gives the level. Up to 3584 MB is level 0, up to 4608 MB level 2,
// more is level 3; level 1 is never chosen. Main thread.
class QualityManager {
public:
    // Reference sizes in MB, ascending. The top one is 6411, not 6144; anything snapped to it gets level 3.
    static constexpr std::array<int, 6> standardRamAmounts{1024, 2048, 3072, 4096, 5120, 6411};
    static constexpr int lowestRam = 1024;
    static constexpr int highestRam = 5120;

    // Called by the game manager: chooses the level and sets it on the engine.
    static void Init();
    static int GetTargetQuality();

    // The level for a memory size in MB (what Init applies to the device's figure).
    static int QualityForMemory(int megabytes);
    // The reference size nearest to a memory size; a tie keeps the smaller one.
    static int ClosestStandardRam(int megabytes);

private:
    static const std::map<int, int>& LevelTable();
    static int targetQuality;
};

}  // namespace Keltra::Graphics
