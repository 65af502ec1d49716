/*
 * Checks that the loading screen and the progress display appear and vanish on raised events, and
 * that the bar's fill follows the progress values sent to it. The tests don't call the managers:
 * they raise an event, then read the active flags, the bar's fill amount or the recorded event
 * names. No test here runs a frame, so each reaction has to be complete by the time CallEvent
 * returns.
 */
#include <gtest/gtest.h>

#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "tests/ui/screens/ScreenTestFixture.h"
#include "ui/screens/LoadProgressBar.h"
#include "ui/screens/LoadingProgressManager.h"
#include "ui/screens/LoadingScreenManager.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::UI::LoadingProgressManager;
using Keltra::UI::LoadingScreenManager;
using Keltra::UI::LoadProgressBar;

namespace {

// A UI manager object holding the managers, with the loading screen and the progress display as switched-off
// children, and a progress bar inside the progress display.
class LoadingTest : public UiTesting::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Engine::GameObject* ui = MakeCanvas("Ui", 50);
        screen = FullScreenImage("LoadingScreen", ui)->gameObject();
        screen->SetActive(false);
        progress = FullScreenImage("LoadingProgress", ui)->gameObject();
        bar = FullScreenImage("Bar", progress);
        bar->SetType(Engine::Image::Type::Filled);
        // The component sits on the bar's own object, below the progress display, so switching the
        // display on or off does the same to the component.
        bar->gameObject()->AddComponent<LoadProgressBar>()->progressBarImage = bar;
        // Comes after the bar is built, so a test starts with a hidden bar whose fill amount is
        // still 1.
        progress->SetActive(false);
        screenManager = ui->AddComponent<LoadingScreenManager>();
        screenManager->loadingScreen = screen;
        progressManager = ui->AddComponent<LoadingProgressManager>();
        progressManager->loadingProgress = progress;
    }
    // Wraps the value as a float payload, the one payload type the bar acts on.
    static void Progress(float value) {
        EventSystem::CallEvent(GameEvent::LoadingProgressUpdate, EventArgs<float>(value));
    }

    Engine::GameObject* screen = nullptr;
    Engine::GameObject* progress = nullptr;
    Engine::Image* bar = nullptr;
    LoadingScreenManager* screenManager = nullptr;
    LoadingProgressManager* progressManager = nullptr;
};

TEST_F(LoadingTest, LoadingScreenShowsAndHidesWithItsEvents) {
    EventSystem::CallEvent(GameEvent::ShowLoadingScreen);
    EXPECT_TRUE(screen->activeSelf());
    // The whole list is compared: the request is recorded first, then the manager's answer, and an
    // extra event would fail the test too.
    EXPECT_EQ(raised, (std::vector<std::string>{"ShowLoadingScreen", "LoadingScreenShown"}));
    raised.clear();
    EventSystem::CallEvent(GameEvent::HideLoadingScreen);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(raised, (std::vector<std::string>{"HideLoadingScreen", "LoadingScreenHidden"}));
}

TEST_F(LoadingTest, WithoutAScreenNothingIsShownOrAnnounced) {
    // The manager still hears both requests but has no object to switch, so it must not announce a
    // change either.
    screenManager->loadingScreen = nullptr;
    EventSystem::CallEvent(GameEvent::ShowLoadingScreen);
    EventSystem::CallEvent(GameEvent::HideLoadingScreen);
    EXPECT_EQ(Count(GameEvent::LoadingScreenShown), 0);
    EXPECT_EQ(Count(GameEvent::LoadingScreenHidden), 0);
}

TEST_F(LoadingTest, ProgressDisplayFollowsItsEvents) {
    EventSystem::CallEvent(LoadingProgressManager::kShowEvent);
    EXPECT_TRUE(progress->activeSelf());
    EventSystem::CallEvent(LoadingProgressManager::kHideEvent);
    EXPECT_FALSE(progress->activeSelf());
    // With the field null a show request must pass without effect; the display object itself still
    // exists and stays off.
    progressManager->loadingProgress = nullptr;
    EventSystem::CallEvent(LoadingProgressManager::kShowEvent);
    EXPECT_FALSE(progress->activeSelf());
}

TEST_F(LoadingTest, ProgressBarFillsOnlyWhileShownAndStartsEmptyEachTime) {
    Progress(0.7f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f) << "hidden bars do not listen";
    EventSystem::CallEvent(LoadingProgressManager::kShowEvent);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
    Progress(0.25f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.25f);
    // An int payload of 1 would fill the bar if it were converted, and the call without a payload
    // has no value to read; both must leave 0.25 alone.
    EventSystem::CallEvent(GameEvent::LoadingProgressUpdate, EventArgs<int>(1));
    EventSystem::CallEvent(GameEvent::LoadingProgressUpdate);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.25f) << "other payloads are ignored";
    Progress(0.8f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.8f);
    EventSystem::CallEvent(LoadingProgressManager::kHideEvent);
    // The bar is hidden again and misses this value, so it keeps 0.8 until the next show sets it
    // back to 0.
    Progress(0.9f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.8f);
    EventSystem::CallEvent(LoadingProgressManager::kShowEvent);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
}

}  // namespace
