#include <gtest/gtest.h>

#include <string>

#include "engine/canvas/Image.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "gameflow/game/PreloadSetupScene.h"
#include "gameflow/game/SetupScene.h"
#include "tests/support/TestRuntime.h"

namespace {

// The last boot scenes: "Preload" loads "Setup", which loads "Menu". Each scene here holds its script and a
// loading image; "Setup" and "Menu" are otherwise empty.
class BootScenesTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        fills.clear();
        Engine::SceneManager::SetBuildList({
            {"Preload", "", [this](Engine::Scene&) { Script<PreloadSetupScene>(); }},
            {"Setup", "", [this](Engine::Scene&) { Script<SetupScene>(); }},
            {"Menu", "", {}},
        });
    }
    template <class T>
    void Script() {
        Engine::GameObject* go = Engine::GameObject::Create("Loading");
        go->AddComponent<Engine::RectTransform>();
        auto* loading = go->AddComponent<Engine::Image>();
        loading->SetFillAmount(0.0f);
        go->AddComponent<T>()->loadingImage = loading;
        image = loading;
    }
    std::string Active() const {
        Engine::Scene* s = Engine::SceneManager::GetActiveScene();
        return s ? s->name : "";
    }
    // Runs frames until the active scene changes, recording the image's fill each frame; the frame count.
    int FramesUntilLeaving(const std::string& scene, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            if (image) fills.push_back(image->fillAmount());
            Frames(1);
            if (Active() != scene) return i;
        }
        return -1;
    }

    Engine::Handle<Engine::Image> image;
    std::vector<float> fills;
};

TEST_F(BootScenesTest, PreloadShowsTheProgressAndLetsSetupActivateNearTheEnd) {
    Engine::SceneManager::LoadScene("Preload");
    Frames(2);
    ASSERT_EQ(Active(), "Preload");
    const int frames = FramesUntilLeaving("Preload");
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 4);
    EXPECT_EQ(Active(), "Setup");
    ASSERT_FALSE(fills.empty());
    EXPECT_FLOAT_EQ(fills.front(), 0.0f);
}

TEST_F(BootScenesTest, SetupLoadsTheMenuAfterOneSecondOfGameTime) {
    Engine::SceneManager::LoadScene("Setup");
    Frames(2);
    ASSERT_EQ(Active(), "Setup");
    const int frames = FramesUntilLeaving("Setup");
    // 60 frames of game time, then the load's own two frames.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 64);
    EXPECT_EQ(Active(), "Menu");
}

TEST_F(BootScenesTest, SetupWaitsWhileGameTimeIsPaused) {
    Engine::SceneManager::LoadScene("Setup");
    Frames(2);
    Engine::Time::SetTimeScale(1.4e-45f);
    RunSeconds(3);
    EXPECT_EQ(Active(), "Setup");
    Engine::Time::SetTimeScale(1.0f);
    RunSeconds(1.2);
    EXPECT_EQ(Active(), "Menu");
}

}  // namespace
