/*
 * Tests the search for a path between two positions over one waypoint network. A provider copies
 * the network into points with links, the two positions snap to their nearest points, and the
 * search expands the open point whose truncated distance to the end is smallest. The result lists
 * the points after the start up to and including the end, or is empty on failure. The last test
 * runs the same search in the background and checks how its answers come back on the main thread.
 */
#include "world/navigation/PathfindingManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "tests/world/navigation/NavigationFixture.h"
#include "world/navigation/NavigationPathfindingPointProvider.h"

using Keltra::Pathfinding::IPathfindingPoint;
using Keltra::Pathfinding::NavigationPathfindingPointProvider;
using Keltra::Pathfinding::PathfindingManager;
using NavigationTesting::RaiseCell;
using NavigationTesting::Waypoint;

namespace {

// Turns points into plain indexes, which can be compared and kept without holding on to the points
// themselves.
std::vector<uint32_t> Indexes(const PathfindingManager::Path& path) {
    std::vector<uint32_t> indexes;
    for (const IPathfindingPoint* point : path) indexes.push_back(point->GetIndex());
    return indexes;
}

// A(0,0,0)#1, B(10,0,0)#2, C(20,0,0)#3, D(10,0,10)#4 and the isolated E(100,0,0)#5; A->B, B->C, A->D, D->C.
std::vector<Waypoint> Diamond() {
    return {
        {"Graph", 1, {0, 0, 0}, {2, 4}}, {"Graph", 2, {10, 0, 0}, {3}}, {"Graph", 3, {20, 0, 0}, {}},
        {"Graph", 4, {10, 0, 10}, {3}},  {"Graph", 5, {100, 0, 0}, {}},
    };
}

// Builds a one-way line along x: three points give 1 at x=0, 2 at x=1 and 3 at x=2, with links 1
// to 2 and 2 to 3.
std::vector<Waypoint> Chain(const std::string& network, int points) {
    std::vector<Waypoint> chain;
    for (int i = 0; i < points; ++i) {
        std::vector<uint32_t> next;
        // The last point gets no link, since i + 2 would name a point that does not exist.
        if (i + 1 < points) next.push_back(static_cast<uint32_t>(i + 2));
        chain.push_back({network, static_cast<uint32_t>(i + 1), {static_cast<float>(i), 0, 0}, next});
    }
    return chain;
}

std::vector<Waypoint> Graphs() {
    std::vector<Waypoint> all = Diamond();
    // P and Q both lie within 11 of the end (100, 0, 0): P at 10.9, Q at 10.1. Truncated they tie at 10, and
    // P, discovered first, is expanded first.
    for (const Waypoint& w : std::vector<Waypoint>{{"Truncation", 1, {50, 0, 0}, {2, 3}},
                                                   {"Truncation", 2, {89.1f, 0, 0}, {4}},
                                                   {"Truncation", 3, {100, 0, 10.1f}, {4}},
                                                   {"Truncation", 4, {100, 0, 0}, {}}})
        all.push_back(w);
    // S->K, S->T and an isolated U. K lists an index the network lacks; seen from (50, 0, 0) K (3.8 away) and
    // T (3.2 away) tie at priority 3, so K, listed first, is expanded first.
    for (const Waypoint& w : std::vector<Waypoint>{{"Broken", 1, {0, 0, 0}, {2, 3}},
                                                   {"Broken", 2, {50, 0, 3.8f}, {99}},
                                                   {"Broken", 3, {53.2f, 0, 0}, {}},
                                                   {"Broken", 4, {100, 0, 0}, {}}})
        all.push_back(w);
    // The start is not part of a path, so 20001 points give a path of 20000 and 20002 points give
    // one of 20001. The pair sits on either side of the length limit.
    for (const Waypoint& w : Chain("Chain20001", 20001)) all.push_back(w);
    for (const Waypoint& w : Chain("Chain20002", 20002)) all.push_back(w);
    return all;
}

class PathfindingManagerTest : public NavigationTesting::NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        NavigationTesting::MakeManager(Graphs());
    }
};

TEST_F(PathfindingManagerTest, FindPathSyncCases) {
    struct Case {
        const char* name;
        const char* network;
        Engine::Vector3 start;
        Engine::Vector3 end;
        bool success;
        std::vector<uint32_t> path;
        int expanded;  // -1: not checked
        const char* logged;
    };
    // In "one point" both positions snap to point 1, as (1, 0, 0) is 1 away from A and 9 from B,
    // and that counts as failure. In the first "Broken" case the end snaps to T; S is expanded,
    // then K, whose missing list stops the search at two. In the second the end is U, so T (46)
    // goes before K (50) and three are expanded.
    const std::vector<Case> cases = {
        // B (priority 10) goes before D (14); the path leaves the start out and ends on the end.
        {"greedy", "Graph", {0, 0, 0}, {20, 0, 0}, true, {2, 3}, 3, nullptr},
        {"one point", "Graph", {0, 0, 0}, {1, 0, 0}, false, {}, -1, nullptr},
        // Everything the start reaches is explored first.
        {"unreachable", "Graph", {0, 0, 0}, {100, 0, 0}, false, {}, 4, nullptr},
        {"empty provider", "Nowhere", {0, 0, 0}, {20, 0, 0}, false, {}, 0, nullptr},
        {"truncated priority", "Truncation", {50, 0, 0}, {100, 0, 0}, true, {2, 4}, -1, nullptr},
        // The broken point ends the search, but T was found before it.
        {"broken after the end was found",
         "Broken",
         {0, 0, 0},
         {50, 0, 0},
         true,
         {3},
         2,
         "point 2 has no neighbour list"},
        {"broken", "Broken", {0, 0, 0}, {100, 0, 0}, false, {}, 3, "point 2 has no neighbour list"},
        {"20000 points back", "Chain20001", {0, 0, 0}, {20000, 0, 0}, true, {}, -1, nullptr},
        {"20001 points back", "Chain20002", {0, 0, 0}, {20001, 0, 0}, false, {}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case and before the search, so a message can be matched only to the
        // case that logged it.
        Engine::ScopedLogCapture log;
        // Declared before the result, because the path holds pointers to the points this provider
        // gives out and must not outlive them.
        NavigationPathfindingPointProvider provider(c.network);
        const PathfindingManager::Result result = PathfindingManager::FindPathSync(c.start, c.end, &provider);
        EXPECT_EQ(result.success, c.success);
        // An empty expected path on a success means that the path is too long to list; that chain
        // is checked by its size and ends after the loop.
        if (c.success && !c.path.empty()) {
            EXPECT_EQ(Indexes(result.path), c.path);
        }
        if (!c.success) {
            EXPECT_TRUE(result.path.empty());
        }
        if (c.expanded >= 0) {
            EXPECT_EQ(result.expanded, c.expanded);
        }
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
    NavigationPathfindingPointProvider chain("Chain20001");
    const auto result = PathfindingManager::FindPathSync({0, 0, 0}, {20000, 0, 0}, &chain);
    // From 2 to 20001 is exactly 20000 points, so a path of the maximum length is still accepted,
    // and one point more fails.
    ASSERT_EQ(result.path.size(), PathfindingManager::MaxPathLength);
    EXPECT_EQ(result.path.front()->GetIndex(), 2u);
    EXPECT_EQ(result.path.back()->GetIndex(), 20001u);
}

TEST_F(PathfindingManagerTest, SnappingPicksTheNearestAndTheFirstOfEquallyNearOnes) {
    NavigationPathfindingPointProvider provider("Graph");
    const auto* points = provider.GetPoints();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(PathfindingManager::GetClosestPointToPosition({9, 0, 1}, points)->GetIndex(), 2u);
    // (10, 0, 5) is 5 from both B and D; B comes first in the list.
    EXPECT_EQ(PathfindingManager::GetClosestPointToPosition({10, 0, 5}, points)->GetIndex(), 2u);
    // With the order turned round, D comes before B and wins the same tie. This shows that list
    // order decides, not the index.
    std::vector<const IPathfindingPoint*> reversed(points->rbegin(), points->rend());
    EXPECT_EQ(PathfindingManager::GetClosestPointToPosition({10, 0, 5}, &reversed)->GetIndex(), 4u);
    EXPECT_EQ(PathfindingManager::GetClosestPointToPosition({0, 0, 0}, nullptr), nullptr);
    const std::vector<const IPathfindingPoint*> none;
    // A null list and an empty one both give null, so a caller has to check the result before
    // using it.
    EXPECT_EQ(PathfindingManager::GetClosestPointToPosition({0, 0, 0}, &none), nullptr);
}

TEST_F(PathfindingManagerTest, TheAdapterCopiesTheNetworkAndGivesNoListForAnUnknownNeighbour) {
    NavigationPathfindingPointProvider provider("Graph");
    const auto* points = provider.GetPoints();
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->size(), 5u);
    const IPathfindingPoint* a = (*points)[0];
    EXPECT_EQ(a->GetIndex(), 1u);
    ASSERT_NE(a->GetConnectedPoints(), nullptr);
    EXPECT_EQ(Indexes(*a->GetConnectedPoints()), (std::vector<uint32_t>{2, 4}));
    // An unknown network gives no list at all, not an empty one.
    EXPECT_EQ(NavigationPathfindingPointProvider("Nowhere").GetPoints(), nullptr);

    NavigationPathfindingPointProvider broken("Broken");
    // K's only link is 99, which the network lacks. One unknown link makes the whole list null,
    // and that is what ends the search in the "broken" cases above.
    EXPECT_EQ((*broken.GetPoints())[1]->GetConnectedPoints(), nullptr);
    EXPECT_NE((*broken.GetPoints())[0]->GetConnectedPoints(), nullptr);
}

TEST_F(PathfindingManagerTest, FindPathCallsBackOncePerSearchOnTheMainThreadInALaterFrame) {
    // The answers are expected on the main thread, so the queue is set up and given a frame before
    // the first search starts.
    Keltra::MainThreads::MainThreadQueue::Init();
    Frames(1);
    struct Outcome {
        int calls = 0;
        bool success = false;
        std::vector<uint32_t> path;
        // Stays at -1 if the callback never comes, which then fails the frame check at the end.
        int frame = -1;
        bool mainThread = false;
    };
    const std::thread::id mainThread = std::this_thread::get_id();
    // Sized once and not resized afterwards, because the callbacks write into it later by
    // reference. The loop index is captured by value for the same reason: the loop is over when
    // they run.
    std::vector<Outcome> outcomes(3);
    // The ends snap to C, to the isolated E, and to D, which is 1 away from (10, 0, 9). That gives
    // a success, a failure and another success.
    const Engine::Vector3 ends[3] = {{20, 0, 0}, {100, 0, 0}, {10, 0, 9}};
    // Shared, because the searches go on after the calls that started them have returned.
    auto provider = std::make_shared<NavigationPathfindingPointProvider>("Graph");
    const int startFrame = Engine::Time::frameCount();
    for (int i = 0; i < 3; ++i)
        PathfindingManager::FindPath({0, 0, 0}, ends[i], provider,
                                     [&, i](bool success, const PathfindingManager::Path& path) {
                                         Outcome& o = outcomes[i];
                                         ++o.calls;
                                         o.success = success;
                                         o.path = Indexes(path);
                                         o.frame = Engine::Time::frameCount();
                                         o.mainThread = std::this_thread::get_id() == mainThread;
                                     });
    // Waypoints placed and removed while the searches run change nothing they read.
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    RaiseCell(GameEvent::FragmentUnloading, 0, 0);
    RaiseCell(GameEvent::FragmentLoading, 1, 0);
    // The three answers need a frame each; the other frames leave the searches time to finish.
    Frames(10);

    const std::vector<uint32_t> expected[3] = {{2, 3}, {}, {4}};
    int previousFrame = startFrame;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_TRUE(outcomes[i].mainThread);
        // The second search can't reach its end, yet it still has to call back once, with false
        // and an empty path.
        EXPECT_EQ(outcomes[i].success, i != 1);
        EXPECT_EQ(outcomes[i].path, expected[i]);
        // In the order they were started, each in a later frame.
        EXPECT_GT(outcomes[i].frame, previousFrame);
        // Each answer is measured against the one before it, so two callbacks in the same frame
        // would fail, as would a swapped order.
        previousFrame = outcomes[i].frame;
    }
}

}  // namespace
