/*
 * Tests the helpers that turn scene and fade calls into events and hold back repeated requests. A
 * recording component listens for the request events, while the tests play the other side by
 * sending the completion events themselves, so no scene is loaded and no screen is drawn. The
 * helpers keep their progress in static flags: a request sets one, a completion event clears it,
 * and calls made in between are dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/helpers/SceneHelper.h"
#include "framework/helpers/ScreenHelper.h"
#include "tests/support/TestRuntime.h"

using Keltra::Events::ArgsAs;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::GlobalConfigs::GlobalConfig;

namespace {

// Records the payload of each request in arrival order. A payload of another type is skipped, so a
// helper that sent the wrong one would show up as a missing element.
class Requests : public Engine::Behaviour {
public:
    std::vector<std::string> scenes;
    std::vector<float> fades, unfades;
    void OnLoad(const EventArgs<>* args) {
        if (auto* a = ArgsAs<EventArgs<std::string>>(args)) scenes.push_back(a->value);
    }
    void OnFade(const EventArgs<>* args) {
        if (auto* a = ArgsAs<EventArgs<float>>(args)) fades.push_back(a->value);
    }
    void OnUnFade(const EventArgs<>* args) {
        if (auto* a = ArgsAs<EventArgs<float>>(args)) unfades.push_back(a->value);
    }
};

class HelperTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The runtime must exist before objects can be created, so this follows the base SetUp.
        // The fixture only borrows the pointer and does not delete it.
        requests = Engine::GameObject::Create("Requests")->AddComponent<Requests>();
        EventSystem::RegisterEventListener(GameEvent::LoadGameScene,
                                           Listener::Of(requests, &Requests::OnLoad));
        EventSystem::RegisterEventListener(GameEvent::FadeScreen, Listener::Of(requests, &Requests::OnFade));
        EventSystem::RegisterEventListener(GameEvent::UnFadeScreen,
                                           Listener::Of(requests, &Requests::OnUnFade));
    }
    void TearDown() override { RuntimeTest::TearDown(); }
    Requests* requests = nullptr;
};

// Scene and menu requests travel through the same event but have separate flags. The refused calls
// are dropped, not queued: "Arena" arrives only because it is requested again after
// GameSceneLoaded. That event leaves the menu flag set, so the menu needs MenuSceneLoaded before
// its second request gets through as the fourth element.
TEST_F(HelperTest, OneSceneRequestAtATime) {
    SceneHelper::LoadGameScene("City");
    SceneHelper::LoadGameScene("Arena");
    EXPECT_EQ(requests->scenes, std::vector<std::string>({"City"}));
    // The menu is a request of its own kind.
    SceneHelper::LoadMenuScene();
    SceneHelper::LoadMenuScene();
    EXPECT_EQ(requests->scenes, std::vector<std::string>({"City", "Menu"}));
    EventSystem::CallEvent(GameEvent::GameSceneLoaded);
    EXPECT_FALSE(SceneHelper::isLoadingScene);
    EXPECT_TRUE(SceneHelper::isLoadingMenu);
    SceneHelper::LoadGameScene("Arena");
    SceneHelper::LoadMenuScene();
    EXPECT_EQ(requests->scenes, std::vector<std::string>({"City", "Menu", "Arena"}));
    EventSystem::CallEvent(GameEvent::MenuSceneLoaded);
    SceneHelper::LoadMenuScene();
    EXPECT_EQ(requests->scenes.back(), "Menu");
    EXPECT_EQ(requests->scenes.size(), 4u);
}

// Fade without an argument takes its time from the configuration. Sending the request does not
// count as being faded; that needs ScreenFaded, and both states refuse another Fade.
TEST_F(HelperTest, FadeUsesTheConfiguredTimeAndIsFadedOnlyOnceTheFaderSaysSo) {
    GlobalConfig::Set<float>(ScreenHelper::kFadeTimeConfig, 1.0f);
    ScreenHelper::Fade();
    EXPECT_EQ(requests->fades, std::vector<float>({1.0f}));
    EXPECT_FALSE(ScreenHelper::IsFaded());
    ScreenHelper::Fade(0.3f);  // already fading out
    EXPECT_EQ(requests->fades.size(), 1u);
    EventSystem::CallEvent(GameEvent::ScreenFaded);
    EXPECT_TRUE(ScreenHelper::IsFaded());
    EXPECT_FALSE(ScreenHelper::IsNotFaded());
    ScreenHelper::Fade();  // already faded
    EXPECT_EQ(requests->fades.size(), 1u);
}

// An unfade is accepted only from the fully faded state, so calls before any fade or during the
// fade-out send nothing.
TEST_F(HelperTest, UnFadeOnlyAfterACompletedFadeOut) {
    ScreenHelper::UnFade();
    EXPECT_TRUE(requests->unfades.empty());
    ScreenHelper::Fade(0.5f);
    ScreenHelper::UnFade(0);  // the fade-out has not finished
    EXPECT_TRUE(requests->unfades.empty());
    EventSystem::CallEvent(GameEvent::ScreenFaded);
    ScreenHelper::UnFade(0);
    // Exactly one element shows that the call refused during the fade-out was not kept and
    // replayed once ScreenFaded arrived.
    EXPECT_EQ(requests->unfades, std::vector<float>({0.0f}));
    // The faded state ends when the unfade is requested, not when it completes. Until
    // ScreenUnFaded arrives isUnFading covers the gap and blocks a repeat.
    EXPECT_FALSE(ScreenHelper::IsFaded());
    EXPECT_TRUE(ScreenHelper::isUnFading);
    ScreenHelper::UnFade(0);
    EXPECT_EQ(requests->unfades.size(), 1u);
    EventSystem::CallEvent(GameEvent::ScreenUnFaded);
    EXPECT_FALSE(ScreenHelper::isUnFading);
    // Without a configured value the default fade time is 0, and it is created.
    ScreenHelper::Fade();
    // The test above configures 1.0 under the same name, so reading 0 here depends on each test
    // starting with an empty configuration store.
    EXPECT_EQ(requests->fades.back(), 0.0f);
    EXPECT_TRUE(GlobalConfig::ContainsConfig(ScreenHelper::kFadeTimeConfig));
}

}  // namespace
