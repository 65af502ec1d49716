/*
 * Checks the map manager's streaming loop from the outside, through events, console values and
 * static queries. The first tests fix the rules: which cell a position falls in, and which layer a
 * cell gets from distance, performance level and radius. The later ones run the loop on small maps
 * and watch it settle, follow the tracked object, stop, and survive destroyed or failing
 * fragments. Progress reports serve as the loop's pulse: while a map has not settled they come
 * about ten times a second, so their number shows whether a loop is running and how many there
 * are.
 */
#include "world/map/MapManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Object.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/CommandConsole.h"
#include "gameflow/game/IMapStreaming.h"
#include "tests/world/map/MapFixture.h"

namespace {

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using MapTests::Cell;
using MapTests::MapTest;

// ---- the cell rule ----

TEST(MapCellRule, RoundsEachAxisToTheNearestCellWithHalvesToEven) {
    // A cell is 100 wide, so 50 is 0.5 and goes to 0, 150 is 1.5 and goes to 2, 250 is 2.5 and
    // goes to 2 as well, and 350 is 3.5 and goes to 4.
    const std::vector<std::pair<float, int>> cases = {{-50, 0},   {50, 0},     {149, 1},   {150, 2}, {250, 2},
                                                      {-150, -2}, {-49.9f, 0}, {-250, -2}, {350, 4}};
    for (const auto& [coordinate, cell] : cases) {
        SCOPED_TRACE(coordinate);
        EXPECT_EQ(MapManager::PositionToMapFragment({coordinate, 0, 0}).x, cell);
        // z is the second coordinate; height never counts.
        EXPECT_EQ(MapManager::PositionToMapFragment({0, 1000, coordinate}), (Cell{0, cell}));
    }
}

// ---- layers by distance, performance level and radius ----

struct LayerCase {
    // Becomes the last part of the test's name, where gtest accepts letters, digits and
    // underscores only.
    const char* name;
    int radius;
    // 0 is full detail; the cases go down to -1, where layers drop and the radius shrinks.
    float level;
    // The three lists run in parallel: entry i of the next two belongs to cell i here, so they
    // need the same length. As the tracked object stands in cell (0, 0), a cell is also its own
    // offset.
    std::vector<Cell> offsets;
    // Target layer per offset (-1: out of range) and whether the cell counts as loaded in the first cycle.
    std::vector<int> layers;
    std::vector<bool> loadedAtOnce;
};

class MapLayerTest : public MapTest, public ::testing::WithParamInterface<LayerCase> {};

// Looks twice at the same map: shortly after the start for the targets the first cycle handed out,
// and again once the map has loaded, when the loaded cells must be exactly those with a layer of 0
// or more.
TEST_P(MapLayerTest, FirstCycleGivesEachCellItsLayer) {
    const LayerCase& c = GetParam();
    for (Cell offset : c.offsets) AddFragment(offset);
    MapManager* manager = AddManager(c.radius);
    // Set before the start, so the first cycle already works with this level.
    manager->UpdatePerformanceLevel(c.level);
    Track({0, 0, 0});
    StartStreaming();
    // The loop's first cycle runs 10 ms after the start; the fragments' first passes come 150 ms later.
    Frames(2);
    for (size_t i = 0; i < c.offsets.size(); ++i) {
        SCOPED_TRACE(std::to_string(c.offsets[i].x) + "," + std::to_string(c.offsets[i].y));
        EXPECT_EQ(TargetOf(c.offsets[i]), c.layers[i]);
        EXPECT_EQ(MapManager::IsFragmentLoaded(c.offsets[i]), c.loadedAtOnce[i]);
    }
    // Every cell in range reports in the end.
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded));
    for (size_t i = 0; i < c.offsets.size(); ++i)
        EXPECT_EQ(MapManager::IsFragmentLoaded(c.offsets[i]), c.layers[i] >= 0);
}

// Distances 0 to 4 along one axis, which makes the layer lists below read as layer by distance.
const std::vector<Cell> kRow = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
// Five entries to match kRow; a case with another number of cells needs a list of its own.
const std::vector<bool> kNoneAtOnce(5, false);

INSTANTIATE_TEST_SUITE_P(
    DistanceLevelRadius, MapLayerTest,
    ::testing::Values(LayerCase{"FullDetail", 4, 0.0f, kRow, {3, 2, 1, 0, 0}, kNoneAtOnce},
                      LayerCase{"HalfLevel", 4, -0.5f, kRow, {2, 1, 0, 0, 0}, kNoneAtOnce},
                      LayerCase{"LowestLevelShrinksTheRadius", 4, -1.0f, kRow, {1, 0, 0, 0, -1}, kNoneAtOnce},
                      LayerCase{"LowestLevelWithOneMoreCell", 5, -1.0f, kRow, {1, 0, 0, 0, 0}, kNoneAtOnce},
                      LayerCase{"FarCornersCountAtOnce",
                                4,
                                0.0f,
                                {{4, 2}, {4, 3}, {4, 4}, {-4, -3}},
                                {0, 0, 0, 0},
                                {false, true, true, true}},
                      LayerCase{"RadiusOneBelowHalfLevelKeepsTheTrackedCell",
                                1,
                                -0.6f,
                                {{0, 0}, {1, 0}, {1, 1}, {0, -1}},
                                {2, -1, -1, -1},
                                {false, false, false, false}}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

// ---- the loop on the streaming test grid ----

class MapManagerTest : public MapTest {
protected:
    // The same nine cells that AddTestGrid fills.
    static std::vector<Cell> Grid() {
        std::vector<Cell> cells;
        for (int x = -1; x <= 1; ++x)
            for (int y = -1; y <= 1; ++y) cells.push_back({x, y});
        return cells;
    }
    // With radius 1 around cell (0, 0) all nine cells are in range. The watched cells are set
    // before the start, so the first GameMapLoaded is already counted against them.
    MapManager* StreamTestGrid() {
        AddTestGrid();
        MapManager* manager = AddManager(1);
        recorder->watched = Grid();
        // 44 is 0.44 of a cell and rounds to 0, so the tracked cell is the centre although the
        // object stands off it.
        Track({44, 0.5f, 0});
        StartStreaming();
        return manager;
    }
    static std::string Value(const std::string& name) {
        // The call's result is not looked at; the text stays empty unless ReadValue fills it.
        std::string text;
        Keltra::Commands::CommandConsole::ReadValue(name, text);
        return text;
    }
};

// Follows one map through three settlings: the first load, a performance update that changes
// nothing, and a lower level. Progress belongs to the first alone, so its count is taken after it
// and must not grow again.
TEST_F(MapManagerTest, MapLoadsOnceEveryCellInProgressReportedAndProgressStopsThere) {
    MapManager* manager = StreamTestGrid();
    // True right after the event, before a frame has run, so the loop is started within the call.
    EXPECT_TRUE(manager->loopStarted());
    EXPECT_FALSE(MapManager::IsLoaded());
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded));
    EXPECT_EQ(recorder->loadedAtMapLoaded, (std::vector<int>{9}));
    EXPECT_TRUE(MapManager::IsLoaded());
    ASSERT_FALSE(recorder->progress.empty());
    for (float p : recorder->progress) {
        // 1 is not reported: when all cells are done, GameMapLoaded comes instead.
        EXPECT_GE(p, 0.0f);
        EXPECT_LT(p, 1.0f);
    }
    // The centre gets 3 and its neighbours 2, the diagonal ones included.
    EXPECT_EQ(Value("map.layers"), "-1,-1=2 -1,0=2 -1,1=2 0,-1=2 0,0=3 0,1=2 1,-1=2 1,0=2 1,1=2");
    EXPECT_EQ(Value("map.cell"), "0,0");
    EXPECT_EQ(Value("map.loaded"), "true");
    // Every element of every layer shown is in place: the ground of each cell, and the bench of the centre.
    EXPECT_EQ(Children(FragmentAt({0, 0})), 4);
    EXPECT_EQ(Children(FragmentAt({1, 1})), 3);

    // A performance change that moves no layer still settles again, with no progress report.
    const size_t reports = recorder->progress.size();
    auto* performance = Engine::GameObject::Create("Performance")->AddComponent<PerformanceManager>();
    performance->UpdatePerformanceLevel();
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded, 2, 20));
    EXPECT_EQ(recorder->progress.size(), reports);
    EXPECT_EQ(Value("map.layers"), "-1,-1=2 -1,0=2 -1,1=2 0,-1=2 0,0=3 0,1=2 1,-1=2 1,0=2 1,1=2");

    // A lower level re-streams with fewer details, and still reports no progress.
    manager->UpdatePerformanceLevel(-0.5f);
    // The third event in total. Each layer has dropped by one, so the centre goes from four
    // instances to three.
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded, 3));
    EXPECT_EQ(Value("map.layers"), "-1,-1=1 -1,0=1 -1,1=1 0,-1=1 0,0=2 0,1=1 1,-1=1 1,0=1 1,1=1");
    EXPECT_EQ(recorder->progress.size(), reports);
    EXPECT_EQ(Children(FragmentAt({0, 0})), 3);
}

// The only fragment is five cells away and the radius is 0, so no cell is ever in range. An empty
// map must not pass as a finished one, however long the loop runs.
TEST_F(MapManagerTest, NothingLoadedNeverCountsAsAMap) {
    AddFragments({{0, 0}});
    AddManager(0);
    Track(CentreOf({5, 5}));
    StartStreaming();
    Frames(90);
    EXPECT_EQ(Count(GameEvent::GameMapLoaded), 0);
    EXPECT_FALSE(MapManager::IsLoaded());
    ASSERT_FALSE(recorder->progress.empty());
    for (float p : recorder->progress) EXPECT_EQ(p, 0.0f) << "nothing in progress or loaded reads as 0";
    EXPECT_EQ(TargetOf({0, 0}), -1);
}

// The map cannot settle here, as its fragment is out of range, so each cycle reports progress. A
// second loop would bring the count to about twenty.
TEST_F(MapManagerTest, ASecondLoadGameMapStartsNoSecondLoop) {
    AddFragments({{0, 0}});
    AddManager(0);
    Track(CentreOf({5, 5}));
    StartStreaming();
    StartStreaming();
    // One second: ten cycles of one loop, each with its report.
    Frames(60);
    EXPECT_GE(recorder->progress.size(), 9u);
    EXPECT_LE(recorder->progress.size(), 11u);
}

// With radius 0 just the tracked cell is streamed, which makes the centre visible through the
// targets. Cell (3, 0) has no fragment: the centre moves there and (0, 0) loses its layer, but no
// change is announced.
TEST_F(MapManagerTest, TheTrackedCellMovesEverywhereButIsAnnouncedOnlyOnCellsWithAFragment) {
    AddFragments({{0, 0}, {1, 0}});
    AddManager(0);
    Track({0, 0, 0});
    StartStreaming();
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded));
    EXPECT_TRUE(recorder->fragmentChanges.empty()) << "the first cell is (0, 0) already";

    Track(CentreOf({3, 0}));
    // A fifth of a second, enough for two cycles of the loop.
    Frames(12);
    EXPECT_TRUE(recorder->fragmentChanges.empty());
    EXPECT_EQ(Value("map.cell"), "3,0");
    EXPECT_EQ(TargetOf({0, 0}), -1) << "the centre moved all the same";

    Track(CentreOf({1, 0}));
    Frames(12);
    EXPECT_EQ(recorder->fragmentChanges, (std::vector<Cell>{{1, 0}}));
    EXPECT_EQ(TargetOf({1, 0}), 3);
}

// The first object moves to a cell that has a fragment, so if it were still sampled, the change to
// (2, 0) would be announced and recorded.
TEST_F(MapManagerTest, ANewTrackedObjectStopsTheSamplingOfThePreviousOne) {
    AddFragments({{0, 0}, {1, 0}, {2, 0}});
    AddManager(0);
    Engine::GameObject* first = Track({0, 0, 0}, "First");
    StartStreaming();
    Frames(5);
    Track(CentreOf({1, 0}), "Second");
    first->transform()->SetPosition(CentreOf({2, 0}));
    // Well past several sampling intervals of 0.3 s.
    Frames(90);
    EXPECT_EQ(Value("map.cell"), "1,0");
    EXPECT_EQ(recorder->fragmentChanges, (std::vector<Cell>{{1, 0}}));
}

// Separates three cases: a tracked object that moves, one that is destroyed, whose last cell stays
// the centre, and an explicit null, which clears the tracking.
TEST_F(MapManagerTest, TheTrackedObjectIsSampledInGameTimeAndItsLastPlaceOutlivesIt) {
    AddFragments({{0, 0}, {1, 0}, {2, 0}});
    AddManager(0);
    Engine::GameObject* tracked = Track({0, 0, 0});
    StartStreaming();
    Frames(5);
    tracked->transform()->SetPosition(CentreOf({1, 0}));
    // Half a second, more than one sampling interval of 0.3 s.
    Frames(30);
    EXPECT_EQ(Value("map.cell"), "1,0");
    Engine::Object::Destroy(tracked);
    Frames(30);
    EXPECT_EQ(Value("map.cell"), "1,0");
    // Tracking is ended by an event, not by the object's destruction, so this still holds.
    EXPECT_TRUE(Engine::GameObject::Find("MapManager")->GetComponent<MapManager>()->hasTrackedObject());

    // Without a tracked object the centre is (0, 0).
    EventSystem::CallEvent(GameEvent::MapLoad_TrackGameObject, TrackedGameObjectEventArgs(nullptr));
    Frames(12);
    EXPECT_EQ(Value("map.cell"), "0,0");
    // Records of another kind are ignored.
    EventSystem::CallEvent(GameEvent::MapLoad_TrackGameObject, EventArgs<int>(3));
    EventSystem::CallEvent(GameEvent::MapLoad_TrackGameObject);
    Frames(12);
    EXPECT_EQ(Value("map.cell"), "0,0");
}

// ---- loading settles whatever happens to the cells in progress ----

TEST_F(MapManagerTest, ACellLeavingRangeBeforeItsFirstPassDoesNotHoldTheMapBack) {
    AddFragments({{0, 0}, {1, 0}});
    AddManager(0);
    Track({0, 0, 0});
    StartStreaming();
    Frames(2);
    ASSERT_EQ(TargetOf({0, 0}), 3);
    // Gone from range while its fragment's routine waits for its first pass.
    Track(CentreOf({1, 0}));
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded, 1, 120));
    // Shows that the cell really was in progress, without which the test would prove nothing.
    EXPECT_EQ(recorder->loading.front(), (Cell{0, 0}));
    EXPECT_FALSE(MapManager::IsFragmentLoaded({0, 0})) << "it never reported";
    EXPECT_TRUE(MapManager::IsFragmentLoaded({1, 0}));
}

// The bench is on layer 3, which the centre alone reaches, so one fragment of nine fails and the
// map settles with eight.
TEST_F(MapManagerTest, ABadTemplateDoesNotHoldTheMapBack) {
    Engine::Assets::ScriptFailures(MapFragment::ContentAddress(kBench), 1000);
    MapManager* manager = StreamTestGrid();
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded, 1, 120));
    // The centre is the only cell that shows the bench.
    EXPECT_EQ(recorder->loadedAtMapLoaded, (std::vector<int>{8}));
    EXPECT_FALSE(FragmentAt({0, 0})->enabled());
    EXPECT_FALSE(MapManager::IsFragmentLoaded({0, 0}));
    // Later re-streams do not wait for it either.
    manager->UpdatePerformanceLevel(-0.5f);
    // At this level the centre would stop at layer 2 and not need the bench, but its fragment
    // stays disabled and must not be waited for.
    EXPECT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded, 2, 120));
}

// ---- stopping ----

struct StopCase {
    const char* name;
    const char* event;
};

class MapStopTest : public MapTest, public ::testing::WithParamInterface<StopCase> {};

// The fragment is kept out of range so that the map does not settle and progress keeps coming; the
// reports falling silent then shows that the loop has ended.
TEST_P(MapStopTest, TheLoopEndsForGood) {
    AddFragments({{0, 0}});
    MapManager* manager = AddManager(0);
    Track(CentreOf({5, 5}));
    StartStreaming();
    Frames(12);
    // Both events are sent with the same string record, so one test body serves the two cases.
    EventSystem::CallEvent(GetParam().event, EventArgs<std::string>("Elsewhere"));
    EXPECT_FALSE(manager->keepLoading());
    // Gives a cycle already under way time to finish before the count is taken.
    Frames(12);
    const size_t reports = recorder->progress.size();
    Frames(60);
    EXPECT_EQ(recorder->progress.size(), reports);
    StartStreaming();
    Frames(60);
    EXPECT_EQ(recorder->progress.size(), reports) << "a manager streams for one scene";
}

INSTANTIATE_TEST_SUITE_P(Events, MapStopTest,
                         ::testing::Values(StopCase{"LoadGameScene", GameEvent::LoadGameScene},
                                           StopCase{"ApplicationExit", OtherGameEvents::ApplicationExit}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

// No object is tracked and no start event raised: the flag alone starts the stream. The radius of
// 0 does not hold the far cells back; they come in at layer 0, while detail still falls off from
// cell (0, 0).
TEST_F(MapManagerTest, LoadOnStartStreamsEveryCellAtOnce) {
    AddFragments({{0, 0}, {7, 0}, {0, 9}});
    AddManager(0, true);
    ASSERT_TRUE(RunUntilRaised(GameEvent::GameMapLoaded));
    EXPECT_EQ(TargetOf({0, 0}), 3);
    EXPECT_EQ(TargetOf({7, 0}), 0);
    EXPECT_EQ(TargetOf({0, 9}), 0);
}

TEST_F(MapManagerTest, AManagerDestroyedMidStreamStopsCleanly) {
    MapManager* manager = StreamTestGrid();
    // A quarter of a second, past the first passes at 150 ms, so fragments and manager are caught
    // at work.
    Frames(15);
    // As a scene unload does: fragments may go before the manager.
    for (Cell cell : Grid()) Engine::Object::Destroy(FragmentAt(cell)->gameObject());
    Engine::Object::Destroy(manager->gameObject());
    Frames(1);
    EXPECT_FALSE(MapManager::IsPresent());
    // The list holds event names of all kinds, so an unchanged size rules out any late event, not
    // just those of the map.
    const size_t events = raised.size();
    Frames(60);
    EXPECT_EQ(raised.size(), events) << "nothing is raised for a manager that is gone";
    EXPECT_EQ(MapManager::GetFragmentCount(), 0);
    EXPECT_FALSE(MapManager::IsFragmentLoaded({0, 0}));
}

// ---- the grid queries and the game flow's view ----

TEST_F(MapManagerTest, AnswersTheGridQueriesAndIsTheGameFlowsMapWhileItLives) {
    EXPECT_FALSE(MapManager::IsPresent());
    EXPECT_FALSE(IMapStreaming::IsMapPresent());
    EXPECT_EQ(MapManager::GetFragmentCount(), 0);
    AddFragments({{0, 0}, {2, -1}});
    // Cell (2, -1) has a fragment already. The manager must keep the first one, as the fixture's
    // own map does, and leave this one inactive.
    MapFragment* second = AddFragment({2, -1});
    second->gameObject()->name = "Duplicate";
    MapManager* manager = AddManager(1);
    EXPECT_TRUE(MapManager::IsPresent());
    EXPECT_TRUE(IMapStreaming::IsMapPresent());
    EXPECT_EQ(MapManager::GetFragmentCount(), 2) << "the second fragment of a cell is not registered";
    EXPECT_FALSE(second->gameObject()->activeSelf());

    // Cell (2, -1) gives its centre plus the offset, 200 + 44 = 244. Cell (8, 8) has no fragment
    // and gets the answer of cell (0, 0).
    const std::vector<std::pair<Cell, Engine::Vector3>> spawns = {
        {{2, -1}, {244, 0.5f, -100}}, {{0, 0}, {44, 0.5f, 0}}, {{8, 8}, {44, 0.5f, 0}}};
    for (const auto& [cell, expected] : spawns) {
        EXPECT_EQ(MapManager::GetSafeSpawnPositionOnFragment(cell), expected);
        EXPECT_EQ(IMapStreaming::Registered()->GetSafeSpawnPositionOnFragment(cell), expected);
    }

    // A second manager removes itself.
    Engine::Handle<MapManager> other = AddManager(3);
    Frames(1);
    EXPECT_FALSE(other);
    EXPECT_TRUE(MapManager::IsPresent());

    Engine::Object::Destroy(FragmentAt({0, 0})->gameObject());
    Frames(1);
    // With the fragment of cell (0, 0) gone, the fallback has nothing to use and a fixed point
    // above the origin is returned.
    EXPECT_EQ(MapManager::GetSafeSpawnPositionOnFragment({8, 8}), (Engine::Vector3{0, 1, 0}));
    Engine::Object::Destroy(manager->gameObject());
    Frames(1);
    EXPECT_FALSE(MapManager::IsPresent());
    EXPECT_FALSE(IMapStreaming::IsMapPresent());
    // The fragment of this cell still exists, but without a manager nobody can look it up.
    EXPECT_EQ(MapManager::GetSafeSpawnPositionOnFragment({2, -1}), (Engine::Vector3{0, 1, 0}));
}

// Neither the asked cell nor cell (0, 0) has a fragment, which is the second way to reach the
// fixed point.
TEST_F(MapManagerTest, WithoutACellZeroTheSafeSpawnFallsBackToAboveTheOrigin) {
    AddFragments({{3, 3}});
    AddManager(1);
    EXPECT_EQ(MapManager::GetSafeSpawnPositionOnFragment({5, 5}), (Engine::Vector3{0, 1, 0}));
    EXPECT_EQ(Value("map.loaded"), "false");
    // Empty although a fragment exists, since no streaming has started and no layer has been given
    // out.
    EXPECT_EQ(Value("map.layers"), "");
}

}  // namespace
