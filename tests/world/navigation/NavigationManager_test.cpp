/*
 * Tests the manager that keeps baked waypoints by network and index and places objects for them
 * while their map cell is on. Raising a loading event creates the cell's waypoints under one
 * "Navigation" object, and an unloading event takes them away again. Static queries answer through
 * the current manager: some read the baked records whether or not the cell is on, others need a
 * placed waypoint. The later tests build on that split with neighbour picks, a random walk, a
 * second manager and no manager at all.
 */
#include "world/navigation/NavigationManager.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Transform.h"
#include "tests/world/navigation/NavigationFixture.h"
#include "world/navigation/NavPoint.h"
#include "world/navigation/NavPointNavigationProvider.h"

using Keltra::Navigation::NavigationManager;
using Keltra::Navigation::NavPoint;
using Keltra::Navigation::NavPointNavigationProvider;
using NavigationTesting::RaiseCell;
using NavigationTesting::Waypoint;

namespace {

// Returned by the index queries when there is no waypoint to give, so it can't serve as a real
// index.
constexpr uint32_t kInvalid = NavigationManager::InvalidIndex;

// Two waypoints of "Pedestrian" in cell (0, 0) and two in (1, 0), linked in a line 1-2-3-4, and one "Roads"
// waypoint in (0, 0).
std::vector<Waypoint> TwoCells() {
    return {
        {"Pedestrian", 1, {0, 0, 0}, {2}, 2.0f},      {"Pedestrian", 2, {10, 0, 5}, {1, 3}, 3.0f},
        {"Pedestrian", 3, {100, 0, 0}, {2, 4}, 1.0f}, {"Pedestrian", 4, {110, 0, 0}, {3}, 1.0f},
        {"Roads", 1, {20, 0, -20}, {}, 4.0f},
    };
}

class NavigationManagerTest : public NavigationTesting::NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        manager = NavigationTesting::MakeManager(TwoCells());
    }
    // Points into the scene, so it dangles once a test destroys the manager's object; the static
    // queries are what remain usable then.
    NavigationManager* manager = nullptr;
};

TEST_F(NavigationManagerTest, ACellLoadedTwicePlacesItsWaypointsOnceUnderOneNavigationObject) {
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    Frames(1);

    Engine::GameObject* navigation = Engine::GameObject::Find("Navigation");
    ASSERT_NE(navigation, nullptr);
    // The three are "Pedestrian" 1 and 2 and "Roads" 1. Placing the cell again on the second event
    // would make six.
    EXPECT_EQ(navigation->transform()->childCount(), 3);
    EXPECT_EQ(manager->navPointEnableStatusGrid().size(), 1u);

    NavPoint* second = NavigationManager::GetNavPointRefByIndex("Pedestrian", 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->networkId, "Pedestrian");
    EXPECT_EQ(second->index, 2u);
    EXPECT_EQ(second->connectedIndexes, (std::vector<uint32_t>{1, 3}));
    EXPECT_FLOAT_EQ(second->availableRadius, 3.0f);
    EXPECT_EQ(second->transform()->parent(), navigation->transform());
    EXPECT_EQ(second->transform()->position(), (Engine::Vector3{10, 0, 5}));

    struct Case {
        const char* network;
        uint32_t index;
        bool loaded;
    };
    // Valid means that the record exists, loaded means that its object is placed. "Pedestrian" 3
    // and 4 are valid but not loaded, because cell (1, 0) is still off.
    for (const Case& c :
         {Case{"Pedestrian", 1, true}, Case{"Pedestrian", 2, true}, Case{"Pedestrian", 3, false},
          Case{"Pedestrian", 4, false}, Case{"Roads", 1, true}}) {
        SCOPED_TRACE(std::string(c.network) + " " + std::to_string(c.index));
        EXPECT_TRUE(NavigationManager::IsValidNavPointIndex(c.network, c.index));
        EXPECT_EQ(NavigationManager::IsNavPointLoadedByIndex(c.network, c.index), c.loaded);
    }
}

TEST_F(NavigationManagerTest, OtherPayloadsAreIgnored) {
    Keltra::Events::EventSystem::CallEvent(GameEvent::FragmentLoading, Keltra::Events::EventArgs<int>(0));
    Keltra::Events::EventSystem::CallEvent(GameEvent::FragmentLoading);
    EXPECT_TRUE(manager->navPointEnableStatusGrid().empty());
    // The parent object is not there until a cell places something, so its absence shows that
    // neither event was acted on.
    EXPECT_EQ(Engine::GameObject::Find("Navigation"), nullptr);
    EXPECT_FALSE(NavigationManager::IsNavPointLoadedByIndex("Pedestrian", 1));
}

TEST_F(NavigationManagerTest, InvalidWaypointsAnswerWithTheReservedValues) {
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    struct Case {
        const char* network;
        uint32_t index;
    };
    // Four ways to miss: the reserved index, an index past the network's last, an unknown network,
    // and index 2, which exists in "Pedestrian" but not in "Roads". The last one shows that
    // indexes count per network.
    for (const Case& c :
         {Case{"Pedestrian", kInvalid}, Case{"Pedestrian", 99}, Case{"Nowhere", 1}, Case{"Roads", 2}}) {
        SCOPED_TRACE(std::string(c.network) + " " + std::to_string(c.index));
        EXPECT_FALSE(NavigationManager::IsValidNavPointIndex(c.network, c.index));
        EXPECT_FALSE(NavigationManager::IsNavPointLoadedByIndex(c.network, c.index));
        EXPECT_EQ(NavigationManager::GetNavPointRefByIndex(c.network, c.index), nullptr);
        EXPECT_EQ(NavigationManager::GetNavPointPositionByIndex(c.network, c.index),
                  (Engine::Vector3{-1, -10000, -1}));
        EXPECT_EQ(NavigationManager::GetNavPointRadiusByIndex(c.network, c.index), 0.0f);
        EXPECT_EQ(NavigationManager::GetRandomConnectedNavPointIndexByIndex(c.network, c.index), kInvalid);
        NavigationManager::sNavPoint record;
        // Filled with other values first, so the checks below prove that a failed lookup resets
        // the record instead of leaving it as it was.
        record.index = 5;
        record.networkId = "x";
        EXPECT_FALSE(NavigationManager::GetNavPointDataByIndex(c.network, c.index, record));
        EXPECT_EQ(record.index, 0u);
        EXPECT_EQ(record.networkId, "");
        EXPECT_EQ(record.position, (Engine::Vector3{0, 0, 0}));
        EXPECT_TRUE(record.connectedPointsIndexes.empty());
    }
    EXPECT_EQ(NavigationManager::GetAllNetworkNavPoints("Nowhere"), nullptr);
    EXPECT_EQ(NavigationManager::GetRandomNavPointIndexOnFragment("Nowhere", {0, 0}), kInvalid);
    // The network exists here and the cell has none of its waypoints; the answer is the same as
    // for an unknown network.
    EXPECT_EQ(NavigationManager::GetRandomNavPointIndexOnFragment("Pedestrian", {5, 5}), kInvalid);
    EXPECT_FALSE(NavigationManager::HasFragmentNavPoints("Roads", {1, 0}));

    NavigationManager::sNavPoint record;
    ASSERT_TRUE(NavigationManager::GetNavPointDataByIndex("Pedestrian", 2, record));
    EXPECT_EQ(record.position, (Engine::Vector3{10, 0, 5}));
    EXPECT_EQ(record.connectedPointsIndexes, (std::vector<uint32_t>{1, 3}));
    const auto* all = NavigationManager::GetAllNetworkNavPoints("Pedestrian");
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->size(), 4u);
    // The list keeps the order of the baked records, so slot 2 holds the waypoint with index 3.
    EXPECT_EQ((*all)[2].index, 3u);
    // The baked list has been emptied by now, so the records returned above can't be read from
    // this field.
    EXPECT_TRUE(manager->savedNavPoints.empty());
}

TEST_F(NavigationManagerTest, RandomPicksStayInTheirCellsAndDrawNothingWithNoCellOn) {
    Engine::Random::InitState(11);
    EXPECT_EQ(NavigationManager::GetRandomNavPointIndexFromLoadedFragments("Pedestrian"), kInvalid);
    // The value drawn after the failed query must equal the first value of a fresh sequence with
    // the same seed. Had the query used up a draw, the two would differ.
    const uint64_t next = Engine::Random::NextU64();
    Engine::Random::InitState(11);
    EXPECT_EQ(Engine::Random::NextU64(), next);

    // No cell is on yet, so picking on a named cell works from the records alone and needs no
    // placed waypoint. Fifty draws are enough for both 3 and 4 to turn up.
    std::set<uint32_t> onCell;
    for (int i = 0; i < 50; ++i)
        onCell.insert(NavigationManager::GetRandomNavPointIndexOnFragment("Pedestrian", {1, 0}));
    EXPECT_EQ(onCell, (std::set<uint32_t>{3, 4}));

    RaiseCell(GameEvent::FragmentLoading, 1, 0);
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    std::set<uint32_t> loaded;
    for (int i = 0; i < 100; ++i)
        loaded.insert(NavigationManager::GetRandomNavPointIndexFromLoadedFragments("Pedestrian"));
    EXPECT_EQ(loaded, (std::set<uint32_t>{1, 2, 3, 4}));
    // "Roads" has waypoints only in (0, 0): a draw of (1, 0) is a miss, and two misses give up.
    std::set<uint32_t> roads;
    for (int i = 0; i < 40; ++i)
        roads.insert(NavigationManager::GetRandomNavPointIndexFromLoadedFragments("Roads"));
    // If both cells are equally likely, two misses in a row come about once in four calls, so
    // forty calls should show both the hit and the reserved index.
    EXPECT_EQ(roads, (std::set<uint32_t>{1, kInvalid}));
}

TEST_F(NavigationManagerTest, UnloadingACellRemovesItsWaypoints) {
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    RaiseCell(GameEvent::FragmentLoading, 1, 0);
    Frames(1);
    RaiseCell(GameEvent::FragmentUnloading, 0, 0);
    // Checked before a frame passes: the lookup must forget the waypoints as soon as the event is
    // raised, even though their objects are still waiting to be destroyed.
    EXPECT_EQ(NavigationManager::GetNavPointRefByIndex("Pedestrian", 1), nullptr);
    EXPECT_EQ(NavigationManager::GetNavPointRefByIndex("Pedestrian", 2), nullptr);
    EXPECT_NE(NavigationManager::GetNavPointRefByIndex("Pedestrian", 3), nullptr);
    // Unloading a cell that is off changes nothing.
    RaiseCell(GameEvent::FragmentUnloading, 0, 0);
    Frames(1);
    // Of five placed waypoints, the three in cell (0, 0) are gone. The frame above is needed
    // first, since destroyed children stay under the parent until the frame ends.
    EXPECT_EQ(Engine::GameObject::Find("Navigation")->transform()->childCount(), 2);
    for (int i = 0; i < 20; ++i) {
        const uint32_t index = NavigationManager::GetRandomNavPointIndexFromLoadedFragments("Pedestrian");
        EXPECT_TRUE(index == 3 || index == 4) << index;
    }
    // Back on, the waypoints are placed again.
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    // Unloading dropped the object but kept the record, which is why the same index can be placed
    // a second time.
    EXPECT_NE(NavigationManager::GetNavPointRefByIndex("Pedestrian", 1), nullptr);
}

TEST_F(NavigationManagerTest, TheNeighbourCacheFollowsPlacement) {
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    NavPoint* second = NavigationManager::GetNavPointRefByIndex("Pedestrian", 2);
    ASSERT_NE(second, nullptr);
    // Waypoint 2 links to 1 and 3, but 3 lies in the cell that is off, so each pick has to give 1.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(NavigationManager::GetRandomConnectedNavPointIndexByIndex("Pedestrian", 2), 1u);
    EXPECT_EQ(second->connectedLoadedPoints.size(), 1u);

    RaiseCell(GameEvent::FragmentLoading, 1, 0);
    std::set<uint32_t> seen;
    // No update is asked for by hand here. The pick itself must notice that the cell came on and
    // take waypoint 3 in.
    for (int i = 0; i < 40; ++i) seen.insert(second->GetRandomConnectetNavPoint()->index);
    EXPECT_EQ(seen, (std::set<uint32_t>{1, 3}));
    EXPECT_EQ(second->connectedLoadedPoints.size(), 2u);

    // The neighbour goes at once, though its object lives to the end of the frame.
    RaiseCell(GameEvent::FragmentUnloading, 1, 0);
    // No frame has run since the unload, so the object of waypoint 3 still exists. The cache has
    // to go by what is placed, not by which objects are alive.
    second->CheckUpdateConnections();
    ASSERT_EQ(second->connectedLoadedPoints.size(), 1u);
    EXPECT_EQ(second->connectedLoadedPoints[0]->index, 1u);

    // A waypoint that is not placed has no neighbour to give.
    EXPECT_EQ(NavigationManager::GetRandomConnectedNavPointIndexByIndex("Pedestrian", 4), kInvalid);
}

TEST_F(NavigationManagerTest, TheRandomWalkStepsPastItsStartAndEndsWhereNothingIsPlaced) {
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    RaiseCell(GameEvent::FragmentLoading, 1, 0);
    NavPointNavigationProvider walk("Pedestrian", 1);
    // The constructor spent waypoint 1: the first target lies around 2, its only neighbour.
    EXPECT_EQ(walk.navPointIndex(), 2u);
    Engine::Vector3 target;
    ASSERT_TRUE(walk.GetNextTargetPosition(target));
    // The target may lie anywhere within waypoint 2's radius of 3; the small extra allows for
    // float rounding.
    EXPECT_LE(Engine::Vector3::Distance(target, {10, 0, 5}), 3.0f + 1e-4f);
    for (int i = 0; i < 20; ++i) {
        // Read before the call, because the call gives a target around the current waypoint and
        // then steps on. Reading it afterwards would compare the target with the wrong waypoint.
        const uint32_t at = walk.navPointIndex();
        ASSERT_TRUE(walk.GetNextTargetPosition(target));
        EXPECT_LE(Engine::Vector3::Distance(target,
                                            NavigationManager::GetNavPointPositionByIndex("Pedestrian", at)),
                  NavigationManager::GetNavPointRadiusByIndex("Pedestrian", at) + 1e-4f);
    }

    // Start on a waypoint whose neighbour is not placed: the constructor's step already ended the walk.
    RaiseCell(GameEvent::FragmentUnloading, 0, 0);
    NavPointNavigationProvider stranded("Pedestrian", 1);
    EXPECT_FALSE(stranded.GetNextTargetPosition(target));
    // The variable still held the last target of the first walk, so a walk that has ended must
    // write zero and not just return false.
    EXPECT_EQ(target, (Engine::Vector3{0, 0, 0}));

    // An unknown network must end the walk in the constructor too, without a crash or a target.
    NavPointNavigationProvider unknown("Nowhere", 1);
    EXPECT_FALSE(unknown.GetNextTargetPosition(target));
}

TEST_F(NavigationManagerTest, ASecondManagerRemovesItselfAndLeavesTheFirstOnesIndexes) {
    // Carries a new index for a known network and a whole new network, so the checks below would
    // catch either one being merged into the first manager.
    NavigationManager* second = NavigationTesting::MakeManager(
        {{"Pedestrian", 9, {0, 0, 0}, {}}, {"Other", 1, {0, 0, 0}, {}}}, "Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(NavigationManager::Instance(), manager);
    // The second object is removed at the end of the frame, while the first manager must be the
    // instance even before that.
    Frames(1);
    EXPECT_EQ(Engine::GameObject::Find("Second"), nullptr);
    EXPECT_EQ(NavigationManager::Instance(), manager);
    EXPECT_TRUE(NavigationManager::IsValidNavPointIndex("Pedestrian", 4));
    EXPECT_FALSE(NavigationManager::IsValidNavPointIndex("Pedestrian", 9));
    EXPECT_EQ(NavigationManager::GetNetworkNames(), (std::vector<std::string>{"Pedestrian", "Roads"}));

    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    // Both of the second manager's records sit in cell (0, 0). Had it kept listening, there would
    // be five children instead of three.
    EXPECT_EQ(Engine::GameObject::Find("Navigation")->transform()->childCount(), 3);
}

TEST_F(NavigationManagerTest, WithNoManagerEveryQueryAnswersWithTheReservedValues) {
    // Waypoints are placed first, so the empty answers below come from the manager being gone and
    // not from a cell that was never on.
    RaiseCell(GameEvent::FragmentLoading, 0, 0);
    Engine::Object::Destroy(manager->gameObject());
    Frames(1);
    EXPECT_EQ(NavigationManager::Instance(), nullptr);
    EXPECT_FALSE(NavigationManager::IsValidNavPointIndex("Pedestrian", 1));
    EXPECT_EQ(NavigationManager::GetNavPointPositionByIndex("Pedestrian", 1),
              (Engine::Vector3{-1, -10000, -1}));
    EXPECT_EQ(NavigationManager::GetRandomNavPointIndexFromLoadedFragments("Pedestrian"), kInvalid);
    EXPECT_EQ(NavigationManager::GetAllNetworkNavPoints("Pedestrian"), nullptr);
    // Its listeners went with it.
    RaiseCell(GameEvent::FragmentLoading, 1, 0);
    // A listener left behind would run on the destroyed manager when this event is raised.
    EXPECT_EQ(NavigationManager::GetNavPointRefByIndex("Pedestrian", 3), nullptr);
}

}  // namespace
