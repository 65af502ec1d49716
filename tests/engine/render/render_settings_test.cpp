/*
 * Checks that fog distances are corrected when set, and that a new Runtime brings the render
 * settings back to their defaults.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderSettings.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

class RenderSettingsTest : public TestSupport::RuntimeTest {};

TEST_F(RenderSettingsTest, FogDistancesStayOrderedAndNonNegative) {
    struct Case {
        float start, end, wantStart, wantEnd;
    };
    // A negative start becomes 0, then an end below the start is raised to it: 40..10 gives
    // 40..40, and -3..-1 gives 0..0.
    for (const Case& c : {Case{10, 50, 10, 50}, Case{-5, 20, 0, 20}, Case{40, 10, 40, 40}, Case{-3, -1, 0, 0},
                          Case{0, 0, 0, 0}}) {
        RenderSettings::SetFogDistances(c.start, c.end);
        EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), c.wantStart) << c.start << ".." << c.end;
        EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), c.wantEnd) << c.start << ".." << c.end;
    }
}

TEST_F(RenderSettingsTest, AFreshRuntimeStartsFromTheDefaults) {
    const float start = RenderSettings::fogStartDistance();
    RenderSettings::SetFog(false);
    RenderSettings::SetFogColor(Color::red());
    RenderSettings::SetFogDistances(1, 2);
    RenderSettings::SetAmbientLight(Color::white());
    // The old runtime must be gone before the new one is constructed; a direct assignment would
    // build the second while the first still lived.
    runtime.reset();
    runtime = std::make_unique<Runtime>(Options());
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), start);
    // Red and white both have r = 1, so any other value shows that the colours set above are gone
    // without fixing what the defaults are.
    EXPECT_NE(RenderSettings::fogColor().r, 1.0f);
    EXPECT_NE(RenderSettings::ambientLight().r, 1.0f);
}

}  // namespace
