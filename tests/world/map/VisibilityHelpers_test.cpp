/*
 * Drives two components that switch their own game object on and off as map fragments come and go.
 * The first follows one cell: the tests raise fragment events by hand and look at the sign after
 * each one, or let real streaming load the cell first. The second holds a list of fragments and a
 * count of those that are on, so its tests toggle the fragment objects and check the count and the
 * beacon together. In both, the order of set-up, activation and events decides the outcome.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "tests/world/map/MapFixture.h"
#include "world/map/MapFragmentVisibilityHelper.h"
#include "world/map/MultiFragmentVisibilityHelper.h"

namespace {

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using MapTests::Cell;
using VisibilityHelperTest = MapTests::MapTest;

// Wraps the cell in the payload type the helpers listen for; the same event with an int or with no
// payload has to leave them alone.
void Raise(const char* name, Cell cell) {
    EventSystem::CallEvent(name, EventArgs<Cell>(cell));
}

TEST_F(VisibilityHelperTest, ACellHelperFollowsCellZeroUntilTheGameHasLoadedThenItsOwnCell) {
    Engine::GameObject* sign = Engine::GameObject::Create("Sign");
    // This position belongs to cell (1, 0), so following cell (0, 0) and following the sign's own
    // cell give different results in the steps below.
    sign->transform()->SetPosition({100, 0, -20});
    auto* helper = sign->AddComponent<MapFragmentVisibilityHelper>();
    AddFragments({{1, 0}});
    AddManager(0);

    struct Step {
        const char* event;
        Cell cell;
        bool active;
    };
    // Before "GameLoadFinished" the helper answers cell (0, 0), whatever its position.
    for (const Step& step :
         {Step{GameEvent::FragmentUnloading, {0, 0}, false}, Step{GameEvent::FragmentLoading, {1, 0}, false},
          Step{GameEvent::FragmentLoading, {0, 0}, true}}) {
        Raise(step.event, step.cell);
        EXPECT_EQ(sign->activeSelf(), step.active) << step.event << " " << step.cell.x << "," << step.cell.y;
    }

    // Cell (1, 0) is not loaded yet: the sign hides as the game finishes loading.
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    EXPECT_EQ(helper->objectMapFragment, (Cell{1, 0}));
    EXPECT_FALSE(sign->activeSelf());
    for (const Step& step :
         {Step{GameEvent::FragmentLoading, {0, 0}, false}, Step{GameEvent::FragmentLoading, {1, 0}, true},
          Step{GameEvent::FragmentUnloading, {0, 0}, true},
          Step{GameEvent::FragmentUnloading, {1, 0}, false}}) {
        Raise(step.event, step.cell);
        EXPECT_EQ(sign->activeSelf(), step.active) << step.event << " " << step.cell.x << "," << step.cell.y;
    }
    // Other payloads are ignored.
    EventSystem::CallEvent(GameEvent::FragmentLoading, EventArgs<int>(1));
    // The sign is hidden at this point, so taking either of these calls for a load would show it
    // and fail the check.
    EventSystem::CallEvent(GameEvent::FragmentLoading);
    EXPECT_FALSE(sign->activeSelf());
    // "GameLoadFinished" is heard once.
    Raise(GameEvent::FragmentLoading, {1, 0});
    // The new position lies in cell (0, 0). Were the event heard again, objectMapFragment would
    // change to that cell.
    sign->transform()->SetPosition({0, 0, 0});
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    EXPECT_EQ(helper->objectMapFragment, (Cell{1, 0}));
    EXPECT_TRUE(sign->activeSelf());
}

TEST_F(VisibilityHelperTest, ACellHelperShowsAtOnceWhenItsCellIsLoadedAsTheGameFinishesLoading) {
    Engine::GameObject* sign = Engine::GameObject::Create("Sign");
    sign->transform()->SetPosition({-100, 0, 30});
    sign->AddComponent<MapFragmentVisibilityHelper>();
    AddFragments({{-1, 0}});
    AddManager(0);
    Track(CentreOf({-1, 0}));
    StartStreaming();
    // The cell has to be loaded before "GameLoadFinished" goes out, because the sign must show
    // without a further loading event.
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded));
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
    EXPECT_TRUE(sign->activeSelf());
}

TEST_F(VisibilityHelperTest, AMultiFragmentHelperShowsWhileAnyListedFragmentIsOn) {
    MapFragment* west = AddFragment({0, 0}, {}, true);
    MapFragment* east = AddFragment({1, 0});
    AddManager(1);
    Engine::GameObject* beacon = Engine::GameObject::Create("Beacon");
    // Kept off until the list is filled, since the count must be right straight after
    // SetActive(true).
    beacon->SetActive(false);
    auto* helper = beacon->AddComponent<MultiFragmentVisibilityHelper>();
    helper->fragments = {west, east};
    beacon->SetActive(true);
    EXPECT_EQ(helper->loadedFragments(), 1);
    EXPECT_TRUE(beacon->activeSelf());

    struct Step {
        MapFragment* fragment;
        bool on;
        int loaded;
    };
    // The count starts at 1 with west on, then runs 2, 1, 0, 1. The last step matters most: the
    // beacon is off by then, so the helper must still hear its fragments while its own object is
    // inactive.
    for (const Step& step :
         {Step{east, true, 2}, Step{west, false, 1}, Step{east, false, 0}, Step{west, true, 1}}) {
        step.fragment->gameObject()->SetActive(step.on);
        EXPECT_EQ(helper->loadedFragments(), step.loaded);
        EXPECT_EQ(beacon->activeSelf(), step.loaded > 0);
    }

    // Gone helpers hear nothing more; gone fragments are skipped.
    Engine::Object::Destroy(east->gameObject());
    // A destroyed object lives to the end of the frame, so a frame passes before the next step
    // relies on it being gone.
    Frames(1);
    Engine::Object::Destroy(beacon);
    Frames(1);
    west->gameObject()->SetActive(false);
    west->gameObject()->SetActive(true);
    Frames(1);
}

TEST_F(VisibilityHelperTest, AMultiFragmentHelperWithEveryFragmentOffStartsHidden) {
    MapFragment* only = AddFragment({0, 0});
    AddManager(1);
    Engine::GameObject* beacon = Engine::GameObject::Create("Beacon");
    beacon->SetActive(false);
    auto* helper = beacon->AddComponent<MultiFragmentVisibilityHelper>();
    // The null entry must be passed over without adding to the count.
    helper->fragments = {only, nullptr};
    beacon->SetActive(true);
    EXPECT_EQ(helper->loadedFragments(), 0);
    EXPECT_FALSE(beacon->activeSelf());
    // Streaming turns the fragment on: the helper shows.
    Track({0, 0, 0});
    StartStreaming();
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded));
    EXPECT_TRUE(beacon->activeSelf());
}

}  // namespace
