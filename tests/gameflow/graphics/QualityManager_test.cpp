/*
 * Checks how a memory size in megabytes picks a quality level: the size is matched to the nearest
 * reference size, and that gives the level. The memory size is overridden, so results do not
 * depend on the machine.
 */
#include "gameflow/graphics/QualityManager.h"

#include <gtest/gtest.h>

#include "engine/render/QualitySettings.h"
#include "engine/render/SystemInfo.h"

using Keltra::Graphics::QualityManager;

namespace {

class QualityManagerTest : public ::testing::Test {
protected:
    // The override and the quality level are static state and would carry over into later tests.
    void TearDown() override {
        Engine::SystemInfo::SetSystemMemorySizeOverride(std::nullopt);
        Engine::QualitySettings::SetQualityLevel(0);
    }
};

struct MemoryCase {
    int megabytes;
    int level;
};

TEST_F(QualityManagerTest, InitSetsTheLevelOfTheNearestReferenceSize) {
    const MemoryCase cases[] = {
        {512, 0},  {1024, 0}, {3072, 0}, {3584, 0}, {3585, 2}, {4096, 2},
        {4608, 2}, {4609, 3}, {5120, 3}, {6144, 3}, {8192, 3}, {16384, 3},
    };
    for (const auto& c : cases) {
        Engine::SystemInfo::SetSystemMemorySizeOverride(c.megabytes);
        // Level 1 is not among the expected results, so Init() has to change it.
        Engine::QualitySettings::SetQualityLevel(1);
        QualityManager::Init();
        EXPECT_EQ(QualityManager::GetTargetQuality(), c.level) << c.megabytes << " MB";
        EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), c.level) << c.megabytes << " MB";
    }
}

TEST_F(QualityManagerTest, TiesKeepTheSmallerReferenceSize) {
    // 3584 lies 512 from both 3072 and 4096.
    EXPECT_EQ(QualityManager::ClosestStandardRam(3584), 3072);
    EXPECT_EQ(QualityManager::ClosestStandardRam(4608), 4096);
    EXPECT_EQ(QualityManager::ClosestStandardRam(1536), 1024);
}

TEST_F(QualityManagerTest, LevelOneIsNeverChosen) {
    for (int mb = 256; mb <= 12288; mb += 64) EXPECT_NE(QualityManager::QualityForMemory(mb), 1) << mb;
}

}  // namespace
