#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/data/Template.h"
#include "tests/world/city/CityFixture.h"
#include "world/map/MapManager.h"
#include "world/navigation/NavPoint.h"
#include "world/pickups/BaseCollectable.h"
#include "world/props/NavPointPathFollower.h"

using CityTests::City;
using CityTests::CityTest;

// Pickups laid out in the streets: each kind in a few cells, shown with their cell, and kept until collected
// (a drop's 30 s despawn would empty the streets for good, since nothing lays them out again).
TEST_F(CityTest, PlacedPickupsOfEveryKindStayUntilCollected) {
    std::map<std::string, std::set<std::pair<int, int>>> cellsByKind;
    const float cellSize = 100.0f;
    for (const auto& o : City::Get().scene.at("objects")) {
        if (o.value("name", "") != "Pickups") continue;
        for (const auto& p : o.at("children")) {
            const std::string key = p.at("template");
            bool helper = false;
            for (const auto& c : p.value("components", Engine::Json::array()))
                helper |= c.value("type", "") == "MapFragmentVisibilityHelper";
            EXPECT_TRUE(helper) << p.dump();
            const auto& at = p.at("position");
            cellsByKind[key].insert({static_cast<int>(std::lround(at[0].get<float>() / cellSize)),
                                     static_cast<int>(std::lround(at[2].get<float>() / cellSize))});
        }
    }
    ASSERT_EQ(cellsByKind.size(), 4u);
    for (const auto& [key, cells] : cellsByKind) {
        SCOPED_TRACE(key);
        EXPECT_GE(cells.size(), 2u);
        auto t = Engine::Templates::Get(key);
        ASSERT_TRUE(t);
        Engine::GameObject* go = Engine::Instantiate(*t);
        auto* pickup = go->GetComponentInChildren<Keltra::Pickups::BaseCollectable>();
        ASSERT_TRUE(pickup);
        EXPECT_EQ(pickup->despawnTime, 0.0f);
    }
    // Well past a drop's lifetime, every one is still there.
    RunSeconds(31);
    EXPECT_EQ(Keltra::Pickups::BaseCollectable::LiveCount(), 4);
}

// Each cell's jogger walks its clutter layer: its template brings its start waypoint, linked into the cell's
// own "Pedestrian" points, so it has somewhere to go whenever the cell is close enough to show it.
TEST_F(CityTest, EveryCellsWalkerStartsFromAWaypointLinkedToItsCellsSidewalks) {
    std::map<uint32_t, Engine::Vector2Int> pedestrianCells;
    for (const auto& r : City::Get().waypoints.at("savedNavPoints")) {
        if (r.at("networkId") != "Pedestrian") continue;
        const auto& p = r.at("position");
        pedestrianCells[r.at("index").get<uint32_t>()] =
            MapManager::PositionToMapFragment({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
    }
    int walkers = 0;
    for (const auto& f : City::Get().fragments) {
        const Engine::Vector2Int cell = MapManager::PositionToMapFragment(f.position);
        for (const auto& e : f.elements) {
            if (e.prefabPath.rfind("City/Walkers/", 0) != 0) continue;
            SCOPED_TRACE(e.prefabPath);
            ++walkers;
            EXPECT_EQ(e.layer, 3);
            auto t = Engine::Templates::Get(e.prefabPath);
            ASSERT_TRUE(t);
            Engine::GameObject* go = Engine::Instantiate(*t, e.position, e.rotation);
            auto* follower = go->GetComponent<Keltra::Props::NavPointPathFollower>();
            ASSERT_TRUE(follower);
            Keltra::Navigation::NavPoint* start = follower->startingNavPoint.Get();
            ASSERT_TRUE(start);
            EXPECT_EQ(start->networkId, "Pedestrian");
            ASSERT_FALSE(start->connectedIndexes.empty());
            for (uint32_t index : start->connectedIndexes) {
                auto it = pedestrianCells.find(index);
                ASSERT_NE(it, pedestrianCells.end()) << index;
                EXPECT_EQ(it->second, cell) << index;
            }
            Engine::Object::Destroy(go);
        }
    }
    EXPECT_EQ(walkers, static_cast<int>(City::Get().fragments.size()));
    Frames(1);
}
