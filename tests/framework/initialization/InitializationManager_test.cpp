/*
 * Checks the start-up sequence: hooks run by their order value, a completion event follows, and
 * the scenes then advance by build index. The hooks are free functions that append to one shared
 * list, so the list's contents are the order of execution. The fixture clears that list and
 * registers the completion listener before each test, then removes the listener and empties the
 * hook table so that neither reaches the next test. Hooks have to be set before InitializeAll,
 * because a second call does nothing.
 */
#include "framework/initialization/InitializationManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "framework/events/EventSystem.h"
#include "framework/initialization/AdditionalReferencesHolder.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "tests/support/TestRuntime.h"

using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Initialization::AdditionalReferencesHolder;
using Keltra::Initialization::InitializationManager;
using Keltra::Initialization::InitializeAttribute;

namespace {

// At file level because the hooks take no arguments and have nowhere else to record that they ran.
std::vector<std::string> ran;
int completions = 0;
bool hostExistedForHooks = false;

void FirstOfOrder0() {
    ran.push_back("0a");
}
void SecondOfOrder0() {
    ran.push_back("0b");
}
void Order1() {
    ran.push_back("1");
}
// Has the lowest order value in the table below, so it runs first and whatever it finds was there
// before the other hooks too.
void OrderMinus3() {
    ran.push_back("-3");
    hostExistedForHooks = Engine::GameObject::Find("MainThreadQueue") != nullptr;
}
// Records itself before throwing, so the list proves that it was called.
void OrderMinus2Throws() {
    ran.push_back("-2 throws");
    throw std::runtime_error("module failed to start");
}
void OnCompleted() {
    ran.push_back("completed");
    ++completions;
}

class InitializationTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ran.clear();
        completions = 0;
        EventSystem::RegisterEventListener("InitializationCompleted", Listener::Of(&OnCompleted));
    }
    void TearDown() override {
        // The listener is matched by value: a new one made from the same function removes the one
        // registered in SetUp.
        EventSystem::UnRegisterEventListener("InitializationCompleted", Listener::Of(&OnCompleted));
        InitializationManager::SetHooks({});
        RuntimeTest::TearDown();
    }
};

TEST_F(InitializationTest, HooksRunByAscendingOrderThenTableOrderAndAFailureDoesNotStopThem) {
    // Deliberately not in run order: the table's order only matters within one order value.
    InitializationManager::SetHooks({
        {InitializeAttribute(1), "Order1", &Order1},
        {InitializeAttribute(0), "FirstOfOrder0", &FirstOfOrder0},
        {InitializeAttribute(-2), "OrderMinus2Throws", &OrderMinus2Throws},
        {InitializeAttribute(0), "SecondOfOrder0", &SecondOfOrder0},
        {InitializeAttribute(-3), "OrderMinus3", &OrderMinus3},
    });
    InitializationManager::InitializeAll();
    // Sorted, the order values are -3, -2, 0, 0, 1. The two zeros keep their table order, so 0a
    // comes before 0b, and the completion event follows the last hook although one of them threw.
    EXPECT_EQ(ran, (std::vector<std::string>{"-3", "-2 throws", "0a", "0b", "1", "completed"}));
    // The hook that throws is counted as well.
    EXPECT_EQ(InitializationManager::totalInitMethodsFound(), 5);
    EXPECT_TRUE(hostExistedForHooks);  // the main-thread queue host comes before every hook

    InitializationManager::InitializeAll();  // once per process: nothing runs, nothing is raised
    EXPECT_EQ(completions, 1);
    // Five hooks and one completion from the first call; the second call added nothing.
    EXPECT_EQ(ran.size(), 6u);
}

TEST_F(InitializationTest, AnEmptyTableStillCompletes) {
    InitializationManager::InitializeAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"completed"}));
    // The main-thread queue is set up even when there are no hooks to need it.
    EXPECT_NE(Keltra::MainThreads::MainThreadQueue::Instance(), nullptr);
}

TEST_F(InitializationTest, TheLastAdditionalReferencesHolderCreatedWins) {
    // With no holder created yet the result is an empty list, not an error.
    EXPECT_TRUE(AdditionalReferencesHolder::GetAdditionalReferences().empty());
    auto* first = Engine::GameObject::Create("First")->AddComponent<AdditionalReferencesHolder>();
    first->additionalReferencesSettings.additionalReferences = {{"first"}};
    auto* second = Engine::GameObject::Create("Second")->AddComponent<AdditionalReferencesHolder>();
    second->additionalReferencesSettings.additionalReferences = {{"second"}, {"more"}};
    EXPECT_EQ(AdditionalReferencesHolder::instance(), second);
    // The later holder replaces the earlier one and does not merge with it: 2 is its own entry
    // count, where a merge would give 3.
    ASSERT_EQ(AdditionalReferencesHolder::GetAdditionalReferences().size(), 2u);
    EXPECT_EQ(AdditionalReferencesHolder::GetAdditionalReferences()[0].key, "second");
}

// The real start and initialization scene files, then a stand-in for whatever comes after.
TEST_F(InitializationTest, TheBootChainGoesFromTheStartSceneThroughStartUpToTheNextIndex) {
    // Capturing starts before the first scene loads, so that no line of the chain is missed.
    Engine::ScopedLogCapture capture;
    // This test never calls InitializeAll itself; the hook can only run if the scenes lead to it.
    InitializationManager::SetHooks({{InitializeAttribute(0), "FirstOfOrder0", &FirstOfOrder0}});
    Engine::InstallSceneLoader();
    // Positions in this list are the build indexes: 0 and 1 come from scene files, 2 is built by
    // the function.
    Engine::SceneManager::SetBuildList({
        {"Start", "scenes/Start.json", {}},
        {"Init", "scenes/Init.json", {}},
        {"Next", "", [](Engine::Scene&) { Engine::GameObject::Create("NextSceneMarker"); }},
    });
    Engine::SceneManager::LoadScene(0);

    // In these three, -1 means not seen yet; the loop fills each one only the first time its
    // condition holds.
    float startedAt = -1;
    float loggedAtGameTime = -1;
    int initSceneFrame = -1;
    // The limit of 120 frames turns a chain that gets stuck into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 120 && !Engine::GameObject::Find("NextSceneMarker"); ++i) {
        Frames(1);
        if (startedAt < 0 && Engine::GameObject::Find("LoadInit")) startedAt = Engine::Time::time();
        if (loggedAtGameTime < 0 && capture.Contains("Loading Init scene"))
            loggedAtGameTime = Engine::Time::time();
        Engine::Scene* active = Engine::SceneManager::GetActiveScene();
        if (initSceneFrame < 0 && active && active->buildIndex == 1) {
            initSceneFrame = Engine::Time::frameCount();
            EXPECT_EQ(ran, (std::vector<std::string>{"0a", "completed"}));  // hooks ran as the scene started
            EXPECT_NE(AdditionalReferencesHolder::instance(), nullptr);
        }
    }
    // 0.3 s of game time after the start scene started, to the frame.
    EXPECT_GE(loggedAtGameTime - startedAt, 0.3f - 1e-4f);
    // Together with the check above this allows 0.3 s up to one frame at 60 per second more, about
    // 0.317 s. The small allowance below 0.3 absorbs float rounding.
    EXPECT_LT(loggedAtGameTime - startedAt, 0.3f + 1.0f / 60);
    // Still -1 if the initialization scene was never seen as the active one, that is, if the chain
    // skipped it.
    EXPECT_GT(initSceneFrame, 0);
    ASSERT_NE(Engine::GameObject::Find("NextSceneMarker"), nullptr);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->buildIndex, 2);
    EXPECT_EQ(completions, 1);
}

}  // namespace
