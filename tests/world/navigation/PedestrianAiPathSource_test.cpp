/*
 * Checks that a live navigation manager offers AI characters a path source and that the source
 * answers from that manager's own points. A test builds a manager from a waypoint list, fetches
 * the source through AiPathSources::Current() and reads the way that FindWay writes into the
 * caller's vector. Once the manager's object is destroyed and a frame has run, the source is
 * withdrawn, which lets the second test set up another network.
 */
#include "world/navigation/PedestrianAiPathSource.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ai/IAiPathSource.h"
#include "tests/world/navigation/NavigationFixture.h"

namespace {

using NavigationTesting::MakeManager;
using NavigationTesting::Waypoint;

class PedestrianAiPathSourceTest : public NavigationTesting::NavigationTest {};

// An L of sidewalk points and a road point beside it that walkers never use.
std::vector<Waypoint> Sidewalks() {
    return {{"Pedestrian", 0, {0, 0, 0}, {1}},
            {"Pedestrian", 1, {0, 0, 20}, {0, 2}},
            {"Pedestrian", 2, {20, 0, 20}, {1}},
            {"Vehicle", 0, {10, 0, 10}, {}}};
}

TEST_F(PedestrianAiPathSourceTest, TheLiveManagerGivesAiCharactersTheSidewalkWay) {
    EXPECT_EQ(Engine::AiPathSources::Current(), nullptr);
    Keltra::Navigation::NavigationManager* manager = MakeManager(Sidewalks());
    Engine::IAiPathSource* source = Engine::AiPathSources::Current();
    ASSERT_NE(source, nullptr);
    std::vector<Engine::Vector3> way;
    way.reserve(8);
    // Both ends lie one unit off a waypoint along x and z, so the way must join the network: a
    // goal of {19, 0, 21} ends at {20, 0, 20}.
    ASSERT_TRUE(source->FindWay({1, 0, -1}, {19, 0, 21}, way));
    ASSERT_FALSE(way.empty());
    EXPECT_EQ(way.back(), (Engine::Vector3{20, 0, 20}));
    for (const Engine::Vector3& p : way) EXPECT_NE(p, (Engine::Vector3{10, 0, 10})) << "only sidewalk points";
    Engine::Object::Destroy(manager->gameObject());
    Frames(1);
    EXPECT_EQ(Engine::AiPathSources::Current(), nullptr) << "no way from a manager that is gone";
}

TEST_F(PedestrianAiPathSourceTest, ANewManagerIsAskedAboutItsOwnNetwork) {
    Keltra::Navigation::NavigationManager* first = MakeManager(Sidewalks());
    std::vector<Engine::Vector3> way;
    ASSERT_TRUE(Engine::AiPathSources::Current()->FindWay({0, 0, 0}, {20, 0, 20}, way));
    Engine::Object::Destroy(first->gameObject());
    Frames(1);
    MakeManager({{"Pedestrian", 0, {100, 0, 0}, {1}}, {"Pedestrian", 1, {100, 0, 50}, {0}}}, "SecondManager");
    ASSERT_NE(Engine::AiPathSources::Current(), nullptr);
    // The vector still holds the first answer, so its last point also shows that the old way was
    // replaced.
    ASSERT_TRUE(Engine::AiPathSources::Current()->FindWay({100, 0, 1}, {100, 0, 49}, way));
    EXPECT_EQ(way.back(), (Engine::Vector3{100, 0, 50}));
}

}  // namespace
