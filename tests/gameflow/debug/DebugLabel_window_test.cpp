/*
 * Checks by reading back rendered pixels that the vehicle overlay really reaches the screen. The
 * fixture opens a small window and attaches it to both the render system and the debug overlay.
 * The test then counts near-white pixels where the label belongs, first with no vehicle, then with
 * one, then with the overlay toggled off again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/DebugOverlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "gameflow/debug/VehicleDebug.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/support/TestRuntime.h"

using Keltra::Debugging::VehicleDebug;

#ifndef TOLVARAN_RELEASE
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

class DebugLabelWindowTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::WindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        window = std::make_unique<Engine::Window>(o);
        Engine::RenderSystem::Current()->AttachWindow(*window);
        runtime->GetOrAddSystem<Engine::DebugOverlay>().Attach(*window);
    }
    void TearDown() override {
        // A static that outlives the test, so it is emptied before the runtime destroys the car.
        VehicleDebug::currentVehicle = {};
        // The overlay and the render system let go of the window first, as both were attached to
        // it; the window itself is destroyed last.
        Engine::DebugOverlay::Find()->Detach();
        Engine::RenderSystem::Current()->DetachWindow();
        RuntimeTest::TearDown();
        window.reset();
    }
    void Frame() {
        window->PumpEvents();
        runtime->Tick();
    }
    // White pixels in the label's box: a quarter of the width across, 40 to 90 pixels down.
    int WhitePixelsInLabelBox() {
        const Engine::PixelBuffer frame = Engine::RenderSystem::Current()->ReadFrame();
        int white = 0;
        // Rows count up from the bottom, so 40 to 90 pixels down means y from 270 to 319. Columns
        // run from 160 to 359.
        for (int y = kHeight - 90; y < kHeight - 40; ++y)
            for (int x = kWidth / 4; x < kWidth / 4 + 200; ++x) {
                Engine::Color32 c = frame.GetPixel(x, y);
                // The threshold sits below 255 so that slightly blended glyph pixels still count
                // as white.
                if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
            }
        return white;
    }
    std::unique_ptr<Engine::Window> window;
};

}  // namespace

TEST_F(DebugLabelWindowTest, VehicleOverlayDrawsWhiteTextOnlyInAVehicle) {
    VehicleDebug::OnDebugVehicle();
    Frame();
    Frame();
    EXPECT_EQ(WhitePixelsInLabelBox(), 0) << "on foot the overlay draws nothing";

    auto* car = GameflowTest::FakeControllable::Create<GameflowTest::FakeVehicle>("Car");
    VehicleDebug::currentVehicle = static_cast<Keltra::Vehicles::IVehicle*>(car);
    Frame();
    Frame();
    // A loose lower bound, so the test doesn't depend on the exact shapes of the glyphs.
    EXPECT_GT(WhitePixelsInLabelBox(), 20);

    // The vehicle stays set, so the empty box that follows can only come from the toggle.
    VehicleDebug::OnDebugVehicle();
    Frame();
    Frame();
    EXPECT_EQ(WhitePixelsInLabelBox(), 0) << "hidden";
}
#endif
