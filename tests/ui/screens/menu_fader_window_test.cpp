/*
 * Loads the menu scene, adds the menu manager and reads back drawn pixels to see that a fade
 * blackens the whole frame and an unfade brings the scene back. Events start the fades, frames
 * move them on, and Draw runs one more frame before it reads the picture. Sample points across the
 * frame tell a fully black screen from a partly covered one. The scene has to be loaded before the
 * menu manager is created.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/data/Template.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "tests/engine/render/RenderFixture.h"
#include "ui/screens/ScreenFadingManager.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using RenderTests::SameColor;

namespace {

// The game's own "Menu" scene and menu manager template, drawn for real.
class MenuFaderWindowTest : public RenderTests::WindowTest {
protected:
    // The menu camera's sky (content/scenes/Menu.json).
    static constexpr Engine::Color kSky{0.32f, 0.55f, 0.82f, 1.0f};

    void SetUp() override {
        WindowTest::SetUp();
        Engine::InstallSceneLoader();
        Engine::SceneManager::SetBuildList({{"Menu", "scenes/Menu.json", {}}});
        Engine::SceneManager::LoadScene("Menu");
        // Gives the requested scene time to load before the menu manager joins it.
        Frames(2);
        auto menuManager = Engine::Templates::Get("MenuManager");
        ASSERT_NE(menuManager, nullptr);
        // Keeps the menu manager, and the fader with it, alive across later scene loads.
        Engine::Object::DontDestroyOnLoad(Engine::Instantiate(*menuManager));
        Frames(1);
    }
    void TearDown() override { WindowTest::TearDown(); }
    Engine::PixelBuffer Draw() {
        // Draws the current state first, so each call also moves a running fade on by one frame.
        Frames(1);
        EXPECT_TRUE(renderer->hasContext());
        return renderer->ReadFrame();
    }
    // Points spread over the whole frame.
    static std::vector<std::pair<int, int>> Samples() {
        std::vector<std::pair<int, int>> points;
        // Five columns by four rows, 20 points in all, with the outer ones 4 pixels inside the
        // edges.
        for (int x : {4, kWidth / 4, kWidth / 2, 3 * kWidth / 4, kWidth - 4})
            for (int y : {4, kHeight / 3, 2 * kHeight / 3, kHeight - 4}) points.emplace_back(x, y);
        return points;
    }
    static int BlackSamples(const Engine::PixelBuffer& frame) {
        int black = 0;
        for (auto [x, y] : Samples())
            black += SameColor(frame.GetPixel(x, y), Engine::Color::black()) ? 1 : 0;
        return black;
    }
};

TEST_F(MenuFaderWindowTest, TheMenuSceneShowsThenTheFaderBlacksItOutAndClearsAgain) {
    Engine::PixelBuffer frame = Draw();
    // Sky above the street and blocks, and the scene's own shapes below it: not a blank screen.
    EXPECT_TRUE(SameColor(frame.GetPixel(kWidth / 2, kHeight - 4), kSky));
    // Rows count from the bottom: y = 10 is down in the street, while kHeight - 4 is up in the
    // sky.
    EXPECT_FALSE(SameColor(frame.GetPixel(kWidth / 2, 10), kSky)) << "the street";
    EXPECT_EQ(BlackSamples(frame), 0);

    EventSystem::CallEvent(GameEvent::FadeScreen, EventArgs<float>(0.25f));
    // Together with the frame inside Draw this makes nine frames, which must leave the fade under
    // way or done, but no longer showing plain sky.
    Frames(8);
    frame = Draw();
    EXPECT_FALSE(SameColor(frame.GetPixel(kWidth / 2, kHeight - 4), kSky)) << "half way: darker";
    Frames(20);
    frame = Draw();
    // Every sample has to be black; a fader that covered just part of the window would leave some
    // points in colour.
    EXPECT_EQ(BlackSamples(frame), static_cast<int>(Samples().size())) << "the whole screen is black";

    EventSystem::CallEvent(GameEvent::UnFadeScreen, EventArgs<float>(0.25f));
    Frames(30);
    frame = Draw();
    EXPECT_TRUE(SameColor(frame.GetPixel(kWidth / 2, kHeight - 4), kSky));
    EXPECT_EQ(BlackSamples(frame), 0);
}

}  // namespace
