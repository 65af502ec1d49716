/*
 * Runs scene loads against a two-entry build list whose scenes are made in code, and checks which
 * objects survive, when an asynchronous load finishes and what a bad request returns. SetUp starts
 * the runtime, zeroes the shared destroy counter and installs the list before a test body runs. A
 * load takes effect over later frames, so the tests request a scene, step with Frames and only
 * then look at the result.
 */
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

// Shared by the Counted instances of all tests, so SetUp has to zero it or one test's destructions
// would show up in the next.
int destroyed = 0;
struct Counted : Behaviour {
    void OnDestroy() override { ++destroyed; }
};

class Scenes : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        destroyed = 0;
        // Position in this list is the build index: First is 0 and Second is 1, which the load by
        // number relies on.
        SceneManager::SetBuildList({
            {"First", "", [](Scene&) { GameObject::Create("first-object")->AddComponent<Counted>(); }},
            {"Second", "", [](Scene&) { GameObject::Create("second-object"); }},
        });
    }
};

}  // namespace

TEST_F(Scenes, SingleLoadKeepsPersistentObjectsAndDestroysTheRest) {
    SceneManager::LoadScene("First");
    Frames(3);
    ASSERT_EQ(SceneManager::GetActiveScene()->name, "First");
    auto* keeper = GameObject::Create("keeper");
    keeper->AddComponent<Counted>();
    auto* keeperChild = GameObject::Create("keeper-child", keeper->transform());
    Object::DontDestroyOnLoad(keeperChild);  // keeps its whole root
    Handle<GameObject> k(keeper);
    Handle<GameObject> doomed(GameObject::Find("first-object"));
    ASSERT_TRUE(doomed);

    SceneManager::LoadScene(1);
    Frames(3);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "Second");
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex, 1);
    EXPECT_TRUE(k);
    EXPECT_FALSE(doomed);
    // first-object and keeper both carry a Counted, so exactly 1 means only the former died; 2
    // would mean the keeper went with it.
    EXPECT_EQ(destroyed, 1);
    EXPECT_NE(GameObject::Find("second-object"), nullptr);
    EXPECT_NE(GameObject::Find("keeper-child"), nullptr);
}

TEST_F(Scenes, ProgressHoldsAtNinetyPercentUntilActivationIsAllowed) {
    auto op = SceneManager::LoadSceneAsync("Second");
    ASSERT_TRUE(op);
    // Must be set before any frame runs, otherwise the load could activate first.
    op->allowSceneActivation = false;
    int loadedEvents = 0;
    SceneManager::sceneLoaded().Connect([&](Scene*, LoadSceneMode) { ++loadedEvents; });
    Frames(10);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(GameObject::Find("second-object"), nullptr);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(loadedEvents, 1);
}

TEST_F(Scenes, RoutineCanAwaitALoad) {
    struct Loader : Behaviour {
        bool done = false;
        Routine Load() {
            co_await SceneManager::LoadSceneAsync("Second", LoadSceneMode::Additive);
            done = true;
        }
    };
    auto* l = GameObject::Create("loader")->AddComponent<Loader>();
    Object::DontDestroyOnLoad(l);
    l->StartRoutine(l->Load());
    Frames(4);
    EXPECT_TRUE(l->done);
    EXPECT_NE(SceneManager::GetSceneByName("Second"), nullptr);
}

TEST_F(Scenes, UnknownSceneIsRefused) {
    ScopedLogCapture capture;
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    // The list has indices 0 and 1 only, so 7 is out of range.
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    EXPECT_TRUE(capture.Contains("Nowhere"));
}
