/*
 * Checks the generated city against the rules that map streaming, the player and the drops rely
 * on. Some tests read only the scene data, the catalogue and template files; the CityTest ones
 * also build fragments or templates and probe them with rays, capsules and component searches.
 * MapManager::PositionToMapFragment decides throughout which cell a fragment, an element or a
 * point belongs to. What is built for one fragment is destroyed before the next one is examined,
 * so that a leftover collider does not answer a later probe.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/assets/ResourceLocator.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "tests/world/city/CityFixture.h"
#include "world/map/MapManager.h"
#include "world/pickups/BaseCollectable.h"

using CityTests::City;
using CityTests::CityTest;
using Engine::Vector3;

namespace {

// Cells are centred on multiples of the cell size, so with a size of 100 the borders lie at 50,
// 150 and so on to both sides. Adding half a cell moves the borders to multiples of the size, and
// the nearer of the two is taken: for 148, 198 leaves 98, so the distance is 2. The grid is
// symmetric about 0, which is why the sign can be dropped.
float BorderDistance(float v, float cellSize) {
    const float r = std::fmod(std::fabs(v) + cellSize / 2, cellSize);
    return std::min(r, cellSize - r);
}

}  // namespace

TEST(CityContent, OneInactiveFragmentInEachCellAndNoneElsewhere) {
    const City& city = City::Get();
    std::set<std::pair<int, int>> cells;
    for (const auto& f : city.fragments) {
        const Engine::Vector2Int c = MapManager::PositionToMapFragment(f.position);
        EXPECT_TRUE(cells.insert({c.x, c.y}).second) << "two fragments in cell " << c.x << "," << c.y;
        EXPECT_FALSE(f.active) << f.name << " must be authored inactive";
        EXPECT_GE(c.x, city.cellMin);
        EXPECT_LE(c.x, city.cellMax);
        EXPECT_GE(c.y, city.cellMin);
        EXPECT_LE(c.y, city.cellMax);
    }
    // Both bounds are cells of the city, hence the 1.
    const int side = city.cellMax - city.cellMin + 1;
    // The cells are distinct and within the bounds, so reaching the full count leaves no gap: 7 a
    // side makes 49.
    EXPECT_EQ(static_cast<int>(cells.size()), side * side);
    EXPECT_EQ(side, 7);
}

TEST(CityContent, MapManagerStreamsTwoCellsAroundThePlayer) {
    int managers = 0;
    // Objects without components, and components without a type, fall back to a default and are
    // passed over.
    for (const auto& o : City::Get().scene.at("objects"))
        for (const auto& c : o.value("components", Engine::Json::array()))
            if (c.value("type", "") == "MapManager") {
                ++managers;
                EXPECT_EQ(c.at("fragmentLoadRadius").get<int>(), 2);
                EXPECT_FALSE(c.at("loadOnStart").get<bool>());
            }
    // The checks above run only when a manager is found, so the count also catches a scene that
    // has none.
    EXPECT_EQ(managers, 1);
}

// Every element stays in its own cell, clear of the borders, and its address names a template that loads.
TEST(CityContent, EveryElementResolvesInTheCatalogueAndLoads) {
    std::string error;
    std::vector<std::string> notes;
    auto catalogue = Engine::ResourceLocator::FromCatalogFile(Engine::ContentPath("catalog.json"), error,
                                                              notes, {Engine::GeneratedContentPath("")});
    ASSERT_TRUE(catalogue) << error;
    // A catalogue can load and still leave notes about its entries; here each note is a failure.
    for (const std::string& note : notes) ADD_FAILURE() << note;
    std::set<std::string> checked;
    for (const auto& f : City::Get().fragments) {
        const Engine::Vector2Int cell = MapManager::PositionToMapFragment(f.position);
        for (const auto& e : f.elements) {
            EXPECT_EQ(MapManager::PositionToMapFragment(e.position), cell)
                << e.prefabPath << " in " << f.name;
            // The cell check alone would accept an element right on a border, where a small shift
            // puts it into the neighbouring cell. 100 is the cell size.
            EXPECT_GT(BorderDistance(e.position.x, 100), 1.0f) << e.prefabPath << " in " << f.name;
            EXPECT_GT(BorderDistance(e.position.z, 100), 1.0f) << e.prefabPath << " in " << f.name;
            // The position is checked for each placement, but a template used many times is
            // located and loaded only once.
            if (!checked.insert(e.prefabPath).second) continue;
            Engine::ResourceLocation location;
            ASSERT_TRUE(catalogue->Locate(CityTests::kAddressPrefix + e.prefabPath + ".prefab", "GameObject",
                                          &location))
                << e.prefabPath;
            EXPECT_TRUE(Engine::Template::LoadFile(location.path)) << location.path;
        }
    }
    // Guards against a city with few or no elements, for which the loops above would pass without
    // checking much.
    EXPECT_GT(checked.size(), 100u);
}

// Layer 0 of every cell holds ground under the whole tile: a ray down anywhere on it finds a collider.
TEST_F(CityTest, EveryCellsLayerZeroHasGround) {
    for (const auto& f : City::Get().fragments) {
        // Only layer 0 is built, so ground that comes with another layer cannot stand in for a gap
        // in this one.
        auto objects = Instantiate(f, 0);
        // 15 points a cell, reaching 45 of the 50 units from the centre to the border.
        for (float dx : {-45.0f, -20.0f, 0.0f, 33.0f, 45.0f})
            for (float dz : {-45.0f, 7.0f, 45.0f}) {
                Engine::RaycastHit hit;
                // The ray starts 40 above the fragment and is 41 long, so the ground may lie at
                // most 1 below the fragment's own height.
                const Vector3 from = f.position + Vector3{dx, 40, dz};
                EXPECT_TRUE(Engine::Physics::Raycast(from, Vector3::down(), hit, 41))
                    << f.name << " " << dx << "," << dz;
            }
        DestroyAll(objects);
    }
}

// The camera arm skips colliders whose origin lies far from its pivot, so building shells are made of small
// pieces whose origins stay near their surfaces.
TEST_F(CityTest, BuildingCollidersAreWallPiecesAtMostEightLongAndSixteenHigh) {
    int buildings = 0, tall = 0;
    for (const auto& f : City::Get().fragments) {
        for (const auto& e : f.elements) {
            if (e.prefabPath.find("/Building_") == std::string::npos) continue;
            ++buildings;
            Engine::GameObject* go = Engine::Instantiate(
                *Engine::Template::LoadFile(Engine::ContentPath("templates/" + e.prefabPath + ".json")));
            float top = 0;
            for (auto* box : go->GetComponentsInChildren<Engine::BoxCollider>()) {
                // The size is taken with the world scale, so a piece enlarged by its parents is
                // measured as it stands in the scene. The larger of x and z is its length
                // whichever way it runs.
                const Vector3 s = Vector3::Scale(box->size(), box->transform()->lossyScale());
                EXPECT_LE(std::max(s.x, s.z), 8.0f + 1e-3f) << e.prefabPath;
                EXPECT_LE(s.y, 16.0f + 1e-3f) << e.prefabPath;
                // This is the highest origin of a piece, not its upper edge, so the limits 6, 12.5
                // and 31 below are heights of origins too.
                top = std::max(top, box->transform()->position().y);
            }
            if (top > 12.5f) ++tall;
            EXPECT_GE(top, 6.0f) << e.prefabPath;
            EXPECT_LE(top, 31.0f) << e.prefabPath;
            Engine::Object::Destroy(go);
        }
        // One frame for each fragment clears away the destroyed buildings, so they do not pile up
        // over the whole city.
        Frames(1);
    }
    EXPECT_GT(buildings, 100);
    EXPECT_GT(tall, 20) << "the route rule needs buildings above 12.5";
}

// Every safe spawn and teleport point, with its cell fully loaded: ground within 2 below and room for the
// player's capsule (radius 0.35, 1.8 high).
TEST_F(CityTest, SafeSpawnsAndTeleportPointsHaveGroundAndRoomForThePlayer) {
    const City& city = City::Get();
    std::vector<std::pair<std::string, Vector3>> points;
    for (const auto& f : city.fragments)
        points.emplace_back(f.name + " safe spawn", f.position + f.safeSpawnOffset);
    for (const auto& p : city.teleportPoints) points.emplace_back(p.name, p.position);
    // The points are grouped by cell so that each fragment is built once for all of its points,
    // and fragments without points are not built at all.
    std::map<std::pair<int, int>, std::vector<std::pair<std::string, Vector3>>> byCell;
    for (const auto& p : points) {
        const auto c = MapManager::PositionToMapFragment(p.second);
        byCell[{c.x, c.y}].push_back(p);
    }
    for (const auto& f : city.fragments) {
        const auto c = MapManager::PositionToMapFragment(f.position);
        auto it = byCell.find({c.x, c.y});
        if (it == byCell.end()) continue;
        auto objects = Instantiate(f);
        for (const auto& [name, p] : it->second) {
            Engine::RaycastHit hit;
            // The ray starts 0.05 above the point, so that a point exactly on the ground does not
            // start inside it, and its length of 2.05 then ends 2 below the point.
            ASSERT_TRUE(Engine::Physics::Raycast(p + Vector3{0, 0.05f, 0}, Vector3::down(), hit, 2.05f))
                << name;
            const Vector3 foot = hit.point;
            // The end spheres are centred at 0.4 and 1.45 with a radius of 0.35, so the capsule
            // spans 0.05 to 1.8 above the ground. The gap at the bottom keeps the ground itself
            // from counting as an obstacle.
            EXPECT_FALSE(
                Engine::Physics::CheckCapsule(foot + Vector3{0, 0.4f, 0}, foot + Vector3{0, 1.45f, 0}, 0.35f))
                << name << " is blocked";
            // Open to the sky: nothing above the head.
            EXPECT_FALSE(Engine::Physics::Raycast(foot + Vector3{0, 1.9f, 0}, Vector3::up(), 100)) << name;
        }
        // A group is removed once its points are checked, so whatever is left after the loop lies
        // in a cell without a fragment.
        byCell.erase(it);
        DestroyAll(objects);
    }
    EXPECT_TRUE(byCell.empty()) << "a point lies outside the city";
    // 49 is the number of cells, 7 by 7. Only the number of points is checked, not how they are
    // spread over the cells.
    EXPECT_GE(city.teleportPoints.size(), 49u);
}

// Drop rows give sane amounts and templates that are pickups; every name the spawn command knows resolves.
TEST_F(CityTest, DropRowsAndDictionaryNamesResolve) {
    std::string error;
    std::vector<std::string> notes;
    auto catalogue = Engine::ResourceLocator::FromCatalogFile(Engine::ContentPath("catalog.json"), error,
                                                              notes, {Engine::GeneratedContentPath("")});
    ASSERT_TRUE(catalogue) << error;
    int rows = 0, names = 0;
    for (const auto& o : City::Get().scene.at("objects"))
        for (const auto& c : o.value("components", Engine::Json::array())) {
            if (c.value("type", "") == "DropManager")
                for (const auto& row : c.at("possibleDrops")) {
                    ++rows;
                    // Equal bounds are allowed and stand for a fixed amount.
                    EXPECT_LE(row.at("minAmount").get<int>(), row.at("maxAmount").get<int>()) << row.dump();
                    EXPECT_GT(row.at("chance").get<float>(), 0.0f) << row.dump();
                    // A row without a template still has to pass the checks on amount and chance,
                    // but there is nothing to locate or build.
                    if (!row.contains("itemPrefab")) continue;
                    Engine::ResourceLocation location;
                    ASSERT_TRUE(catalogue->Locate(row.at("itemPrefab"), "GameObject", &location))
                        << row.dump();
                    Engine::GameObject* go = Engine::Instantiate(*Engine::Template::LoadFile(location.path));
                    // The pickup component may sit on a child, so the whole object is searched and
                    // not just its root.
                    EXPECT_TRUE(go->GetComponentInChildren<Keltra::Pickups::BaseCollectable>()) << row.dump();
                    Engine::Object::Destroy(go);
                }
            if (c.value("type", "") == "ObjectDictionary")
                for (const auto& entry : c.at("preDefinedObjects")) {
                    ++names;
                    EXPECT_TRUE(catalogue->Locate(entry.at("prefabAsset"), "GameObject")) << entry.dump();
                }
        }
    // The exact counts catch a row or name that has gone missing from the scene, so they have to
    // be changed together with it.
    EXPECT_EQ(rows, 5);
    // The drops, the helicopter and the two gunmen, then the three cars and the three walkers of the street
    // population.
    EXPECT_EQ(names, 15);
    Frames(1);
}
