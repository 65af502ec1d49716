/*
 * Turns the device's memory size into a graphics quality level in two steps, snapping it to a
 * reference size and then looking that size up. Until Init has run, GetTargetQuality returns 0.
 */
#include "gameflow/graphics/QualityManager.h"

#include <cstdlib>

#include "engine/render/QualitySettings.h"
#include "engine/render/SystemInfo.h"

namespace Keltra::Graphics {

int QualityManager::targetQuality = 0;

const std::map<int, int>& QualityManager::LevelTable() {
    static const std::map<int, int> table{{1024, 0}, {2048, 0}, {3072, 0}, {4096, 2}, {5120, 3}};
    return table;
}

int QualityManager::ClosestStandardRam(int megabytes) {
    int best = standardRamAmounts.front();
    long bestDistance = std::labs(static_cast<long>(megabytes) - best);
    for (int amount : standardRamAmounts) {
        long distance = std::labs(static_cast<long>(megabytes) - amount);
        // The sizes ascend, so once one is no closer none after it can be.
        if (distance > bestDistance) break;
        // Strictly less, so a tie keeps the earlier size: 3584 is 512 away from both 3072 and 4096
        // and gives 3072.
        if (distance < bestDistance) {
            best = amount;
            bestDistance = distance;
        }
    }
    return best;
}

int QualityManager::QualityForMemory(int megabytes) {
    int size = ClosestStandardRam(megabytes);
    const auto& table = LevelTable();
    // 6411 is not in the table and falls through to the highestRam test: 6000 MB snaps to 6411 and
    // gets level 3.
    if (auto it = table.find(size); it != table.end()) return it->second;
    if (size < lowestRam) return 0;
    if (size > highestRam) return 3;
    return 0;
}

void QualityManager::Init() {
    targetQuality = QualityForMemory(Engine::SystemInfo::systemMemorySize());
    Engine::QualitySettings::SetQualityLevel(targetQuality);
}

int QualityManager::GetTargetQuality() {
    return targetQuality;
}

}  // namespace Keltra::Graphics
