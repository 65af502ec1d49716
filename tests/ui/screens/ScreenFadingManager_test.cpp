/*
 * Drives the screen fader through its fade and unfade events and checks the image's alpha, the
 * static fading flags, the finishing events and which object a touch reaches. A request starts a
 * ramp that later frames carry on, so the tests raise an event, run a number of frames and compare
 * the alpha with the elapsed real time. At 60 frames a second, a one-second fade needs about 60
 * frames. The recorded event names build up over a test, so tests that repeat a case clear them
 * first.
 */
#include "ui/screens/ScreenFadingManager.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "tests/ui/screens/ScreenTestFixture.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::UI::ScreenFadingManager;

namespace {

// A game canvas with a button under a fader canvas drawn above it; the fader starts clear and switched off,
// as in the UI templates.
class FaderTest : public UiTesting::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Engine::GameObject* game = MakeCanvas("Game", 0);
        FullScreenImage("Button", game);
        Engine::GameObject* faderCanvas = MakeCanvas("Fader", 100);
        image = FullScreenImage("FaderImage", faderCanvas);
        image->SetColor({0, 0, 0, 0});
        image->SetEnabled(false);
        // MakeCanvas has already added the raycaster; it is fetched here to be switched off, so
        // that the clear fader lets touches through to the button at first.
        raycaster = faderCanvas->GetComponent<Engine::GraphicRaycaster>();
        raycaster->SetEnabled(false);
        fader = faderCanvas->AddComponent<ScreenFadingManager>();
        fader->screenFaderImage = image;
        fader->graphicRaycaster = raycaster;
    }
    void TearDown() override { ScreenTest::TearDown(); }
    // The fade's progress as it is drawn: 0 is clear, 1 is fully opaque.
    float Alpha() const { return image->color().a; }
    // Frames until `name` is first raised, at most `limit`.
    int FramesUntil(const std::string& name, int limit = 600) {
        // The count starts at 1 and is checked after each frame, so an event raised before the
        // call is reported as 1. Clear the recorded names first when an earlier event of that name
        // could be among them.
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (Count(name) > 0) return i;
        }
        // No frame count can be negative, so a timeout fails lower bounds and checks for a
        // positive result.
        return -1;
    }

    Engine::Image* image = nullptr;
    Engine::GraphicRaycaster* raycaster = nullptr;
    ScreenFadingManager* fader = nullptr;
};

TEST_F(FaderTest, FadeTakesTheRequestedRealSecondsAndEndsOpaque) {
    struct Case {
        const char* what;
        bool payload;
        float seconds;
        int frames;  // at 60 frames a second
    } cases[] = {{"no payload: one second", false, 0, 60},
                 {"half a second", true, 0.5f, 30},
                 {"two seconds", true, 2, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts clear with no recorded events; otherwise the black image left by the
        // case before would end the fade at once.
        image->SetColor({0, 0, 0, 0});
        raised.clear();
        if (c.payload)
            EventSystem::CallEvent(GameEvent::FadeScreen, EventArgs<float>(c.seconds));
        else
            EventSystem::CallEvent(GameEvent::FadeScreen);
        EXPECT_TRUE(ScreenFadingManager::IsFading());
        EXPECT_TRUE(image->enabled());
        const int frames = FramesUntil(GameEvent::ScreenFaded);
        // The alpha reaches 1 after the given time; the fade ends on the frame after, give or take the
        // rounding of the summed frame times.
        EXPECT_GE(frames, c.frames);
        EXPECT_LE(frames, c.frames + 2);
        EXPECT_FLOAT_EQ(Alpha(), 1.0f);
        EXPECT_FALSE(ScreenFadingManager::IsFading());
        // A few more frames show that the finished fade does not announce itself again.
        Frames(5);
        EXPECT_EQ(Count(GameEvent::ScreenFaded), 1);
    }
}

TEST_F(FaderTest, AlphaRisesLinearlyWithRealTimeWhileGameTimeIsPaused) {
    // The smallest positive float: game time all but stands still, so a fade driven by it would
    // not visibly move.
    Engine::Time::SetTimeScale(1.4e-45f);
    EventSystem::CallEvent(GameEvent::FadeScreen, EventArgs<float>(1.0f));
    RunSeconds(0.25);
    EXPECT_NEAR(Alpha(), 0.25f, 0.02f);
    RunSeconds(0.25);
    EXPECT_NEAR(Alpha(), 0.5f, 0.02f);
    // Half the fade is left, about 30 frames, so a limit of 40 leaves room for the ending frame.
    EXPECT_EQ(FramesUntil(GameEvent::ScreenFaded, 40) > 0, true);
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(FaderTest, UnFadeHalfwayCutsTheFadeAndClearsFromTheReachedAlpha) {
    EventSystem::CallEvent(GameEvent::FadeScreen);
    RunSeconds(0.5);
    // Kept so the next frame can be compared with it: the unfade has to go down from here, not
    // jump to 1 first.
    const float reached = Alpha();
    ASSERT_NEAR(reached, 0.5f, 0.02f);
    EventSystem::CallEvent(GameEvent::UnFadeScreen);
    EXPECT_FALSE(ScreenFadingManager::IsFading());
    EXPECT_TRUE(ScreenFadingManager::IsUnFading());
    Frames(1);
    EXPECT_LT(Alpha(), reached);
    // From 0.5 at one alpha per second: half a second to clear.
    const int frames = FramesUntil(GameEvent::ScreenUnFaded);
    // One of the roughly 30 frames has already run above, which leaves about 29.
    EXPECT_NEAR(frames, 29, 2);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(ScreenFadingManager::IsUnFading());
    // Longer than a whole one-second fade, so a fade that was still running in the background
    // would have ended and been counted.
    Frames(90);
    EXPECT_EQ(Count(GameEvent::ScreenFaded), 0);
    // It stays switched on, clear.
    EXPECT_TRUE(image->enabled());
}

TEST_F(FaderTest, ASecondFadeOutGoesOnFromTheReachedAlphaAndEndsOnce) {
    EventSystem::CallEvent(GameEvent::FadeScreen);
    RunSeconds(0.5);
    // By now the alpha is about 0.5. A quarter of a second more gives 0.75, while two ramps
    // running together would give about 1.
    EventSystem::CallEvent(GameEvent::FadeScreen);
    RunSeconds(0.25);
    // One ramp, not two side by side.
    EXPECT_NEAR(Alpha(), 0.75f, 0.03f);
    Frames(60);
    EXPECT_EQ(Count(GameEvent::ScreenFaded), 1);
}

TEST_F(FaderTest, ZeroOrNegativeDurationFinishesInOneStep) {
    // Neither value gives a usable rate of change, so the fade has to finish in one frame with its
    // alpha still between 0 and 1.
    for (float seconds : {0.0f, -3.0f}) {
        SCOPED_TRACE(seconds);
        image->SetColor({0, 0, 0, 0});
        raised.clear();
        EventSystem::CallEvent(GameEvent::FadeScreen, EventArgs<float>(seconds));
        // Checked before a frame runs: the call may or may not have moved the alpha already, but
        // it must not leave the range.
        EXPECT_GE(Alpha(), 0.0f);
        EXPECT_LE(Alpha(), 1.0f);
        Frames(1);
        EXPECT_EQ(Count(GameEvent::ScreenFaded), 1);
        EXPECT_FLOAT_EQ(Alpha(), 1.0f);
        EventSystem::CallEvent(GameEvent::UnFadeScreen, EventArgs<float>(seconds));
        Frames(1);
        EXPECT_EQ(Count(GameEvent::ScreenUnFaded), 1);
        EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    }
}

TEST_F(FaderTest, TouchesAreBlockedFromFadeOutUntilAnUnfadeBegins) {
    // The middle of the 1280 x 720 screen, where the button and the fader image overlap.
    const Engine::Vector2 point{640, 360};
    EXPECT_EQ(TopHit(point), "Button");
    EventSystem::CallEvent(GameEvent::FadeScreen);
    EXPECT_EQ(TopHit(point), "FaderImage");
    // Past the end of the one-second fade: the black screen goes on blocking touches after the
    // ramp is over.
    Frames(70);
    EXPECT_EQ(TopHit(point), "FaderImage");
    EventSystem::CallEvent(GameEvent::UnFadeScreen);
    // At once, while the screen is still black.
    EXPECT_GT(Alpha(), 0.9f);
    EXPECT_EQ(TopHit(point), "Button");
    Frames(70);
    EXPECT_EQ(TopHit(point), "Button");
}

TEST_F(FaderTest, WithoutAnImageNothingHappens) {
    // The component still listens, but has nothing to fade: it may neither set a flag nor raise a
    // finishing event, even after 90 frames.
    fader->screenFaderImage = nullptr;
    EventSystem::CallEvent(GameEvent::FadeScreen);
    EventSystem::CallEvent(GameEvent::UnFadeScreen);
    Frames(90);
    EXPECT_EQ(Count(GameEvent::ScreenFaded), 0);
    EXPECT_EQ(Count(GameEvent::ScreenUnFaded), 0);
    EXPECT_FALSE(ScreenFadingManager::IsFading());
    EXPECT_FALSE(ScreenFadingManager::IsUnFading());
}

TEST_F(FaderTest, AFadeFromItsBoundEndsAtOnce) {
    image->SetColor({0, 0, 0, 1});
    EventSystem::CallEvent(GameEvent::FadeScreen);
    // No frame has run since the request: with the alpha already at 1, the finishing event is
    // raised inside the call.
    EXPECT_EQ(Count(GameEvent::ScreenFaded), 1);
    EventSystem::CallEvent(GameEvent::UnFadeScreen);
    // The unfade from 1 is an ordinary one-second ramp. The next unfade starts at 0 and ends
    // inside its own call, which brings the count to 2.
    Frames(65);
    EXPECT_EQ(Count(GameEvent::ScreenUnFaded), 1);
    EventSystem::CallEvent(GameEvent::UnFadeScreen);
    EXPECT_EQ(Count(GameEvent::ScreenUnFaded), 2);
}

TEST_F(FaderTest, TheFaderStopsListeningWhenDestroyed) {
    // The component alone is destroyed, so the image remains and its alpha can still be read. The
    // frame that follows lets the destruction take effect before the event is raised.
    Engine::Object::Destroy(fader);
    Frames(1);
    EventSystem::CallEvent(GameEvent::FadeScreen);
    Frames(90);
    EXPECT_EQ(Count(GameEvent::ScreenFaded), 0);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

}  // namespace
