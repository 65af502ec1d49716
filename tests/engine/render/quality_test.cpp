/*
 * Checks the table of quality levels, the choice of a level by index, and the reported system
 * memory with its override. The table is tested mostly by comparing neighbouring levels, with a
 * few fixed values at its two ends. The chosen level and the memory override are global, so
 * TearDown resets both after each test.
 */
#include <SDL2/SDL_cpuinfo.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/SystemInfo.h"

using namespace Engine;

namespace {

class QualityTest : public ::testing::Test {
protected:
    void TearDown() override {
        QualitySettings::SetQualityLevel(QualitySettings::count() - 1);
        SystemInfo::SetSystemMemorySizeOverride(std::nullopt);
    }
};

TEST_F(QualityTest, LevelsRiseInDetailAndAreChosenByIndex) {
    ASSERT_GE(QualitySettings::count(), 4);
    EXPECT_EQ(QualitySettings::names().size(), static_cast<size_t>(QualitySettings::count()));
    const auto& levels = QualitySettings::levels();
    // Starts at 1 because each level is compared with the one before it. Equal neighbours pass;
    // the checks after the loop demand a real rise from first to last.
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i].renderScale, levels[i - 1].renderScale);
        EXPECT_GE(levels[i].effectDetail, levels[i - 1].effectDetail);
    }
    EXPECT_LT(levels.front().renderScale, 1.0f);
    EXPECT_LT(levels.front().effectDetail, levels.back().effectDetail);
    EXPECT_FLOAT_EQ(levels.back().renderScale, 1.0f);
    EXPECT_FLOAT_EQ(levels.back().effectDetail, 1.0f);

    // The order goes up and down and skips levels, so a choice that depended on the previous level
    // would show. The assertion on count() above guarantees that index 3 exists.
    for (int i : {0, 2, 3, 1}) {
        QualitySettings::SetQualityLevel(i);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), i);
        EXPECT_FLOAT_EQ(QualitySettings::renderScale(), levels[i].renderScale);
        EXPECT_EQ(QualitySettings::current().name, levels[i].name);
    }
}

TEST_F(QualityTest, ShadowsStartAboveTheLowestLevelAndNeverShrinkWithDetail) {
    const auto& levels = QualitySettings::levels();
    EXPECT_EQ(levels.front().name, "Low");
    EXPECT_EQ(levels.front().shadowMapSize, 0);
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GT(levels[i].shadowMapSize, 0) << levels[i].name;
        EXPECT_GT(levels[i].shadowDistance, 0) << levels[i].name;
        EXPECT_GE(levels[i].shadowMapSize, levels[i - 1].shadowMapSize);
        EXPECT_GE(levels[i].shadowDistance, levels[i - 1].shadowDistance);
    }
}

TEST_F(QualityTest, AnIndexOutsideTheTableKeepsTheLevel) {
    QualitySettings::SetQualityLevel(2);
    ScopedLogCapture log;
    QualitySettings::SetQualityLevel(-1);
    // -1 and count() are the nearest indices outside either end; both must be refused with one
    // message, which makes the 2 counted below.
    QualitySettings::SetQualityLevel(QualitySettings::count());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(log.sink().Count("does not exist"), 2);
}

TEST_F(QualityTest, SystemMemoryIsTheDevicesUnlessInjected) {
    EXPECT_EQ(SystemInfo::systemMemorySize(), SDL_GetSystemRAM());
    EXPECT_GT(SystemInfo::systemMemorySize(), 0);
    SystemInfo::SetSystemMemorySizeOverride(3584);
    EXPECT_EQ(SystemInfo::systemMemorySize(), 3584);
    // Clearing the override makes the next reading come from SDL again.
    SystemInfo::SetSystemMemorySizeOverride(std::nullopt);
    EXPECT_EQ(SystemInfo::systemMemorySize(), SDL_GetSystemRAM());
}

}  // namespace
