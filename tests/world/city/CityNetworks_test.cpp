/*
 * Treats the waypoint networks baked into the scene as directed graphs and checks their structure.
 * Network picks one network out of the shared City data as a map by index, and the tests and
 * StronglyConnected work on that map. The parameterised test applies the same rules to three
 * networks, while the last test covers what holds for "Roads" alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/world/city/CityFixture.h"
#include "world/map/MapManager.h"

using CityTests::City;

namespace {

struct Point {
    uint32_t index;
    Engine::Vector3 position;
    float radius;
    std::vector<uint32_t> links;
};

// The first record with an index wins; later ones are dropped, and counted only when the caller
// passes a counter. An unknown name gives an empty map, so callers must check for that.
std::map<uint32_t, Point> Network(const std::string& name, int* duplicates = nullptr) {
    std::map<uint32_t, Point> out;
    for (const auto& r : City::Get().waypoints.at("savedNavPoints")) {
        if (r.at("networkId") != name) continue;
        const auto& p = r.at("position");
        Point point{
            r.at("index"), {p[0], p[1], p[2]}, r.at("availableRadius"), r.at("connectedPointsIndexes")};
        if (!out.emplace(point.index, point).second && duplicates) ++*duplicates;
    }
    return out;
}

// Every point reaches every other one when the links are followed forwards, and again backwards.
bool StronglyConnected(const std::map<uint32_t, Point>& net) {
    // The network must not be empty, since the search starts from its first point. Links must also
    // stay inside it, as a foreign index would be counted in seen and spoil the size comparison.
    std::map<uint32_t, std::vector<uint32_t>> forward, backward;
    for (const auto& [i, p] : net)
        for (uint32_t l : p.links) {
            forward[i].push_back(l);
            backward[l].push_back(i);
        }
    // One start point is enough: if it reaches every point, and every point reaches it (the search
    // over reversed links), any two points are joined through it.
    auto reachesAll = [&](const std::map<uint32_t, std::vector<uint32_t>>& edges) {
        std::set<uint32_t> seen{net.begin()->first};
        std::vector<uint32_t> open{net.begin()->first};
        while (!open.empty()) {
            const uint32_t at = open.back();
            open.pop_back();
            auto it = edges.find(at);
            if (it == edges.end()) continue;
            for (uint32_t n : it->second)
                if (seen.insert(n).second) open.push_back(n);
        }
        return seen.size() == net.size();
    };
    return reachesAll(forward) && reachesAll(backward);
}

// Borders lie at 50, 150 and so on, on both sides of zero; adding 50 moves them to multiples of
// 100. For v = 48 the remainder is 98 and the result 2; for v = -151 it is 1 and the result 1.
float BorderDistance(float v) {
    const float r = std::fmod(std::fabs(v) + 50.0f, 100.0f);
    return std::min(r, 100.0f - r);
}

struct NetworkCase {
    const char* name;
    float radius;
    bool twoWay;
};

class CityNetworks : public testing::TestWithParam<NetworkCase> {};

}  // namespace

TEST_P(CityNetworks, IndexesUniqueLinksValidStronglyConnectedInEveryCell) {
    const NetworkCase& c = GetParam();
    int duplicates = 0;
    const auto net = Network(c.name, &duplicates);
    ASSERT_FALSE(net.empty());
    EXPECT_EQ(duplicates, 0);
    std::set<std::pair<int, int>> cells;
    for (const auto& [i, p] : net) {
        EXPECT_FLOAT_EQ(p.radius, c.radius) << i;
        EXPECT_FALSE(p.links.empty()) << c.name << " point " << i << " has no way on";
        for (uint32_t l : p.links) {
            // Stopping here keeps net.at(l) below from throwing and gives StronglyConnected only
            // links that exist.
            ASSERT_TRUE(net.count(l)) << c.name << " point " << i << " links to missing " << l;
            EXPECT_NE(l, i);
            if (c.twoWay) {
                const auto& back = net.at(l).links;
                EXPECT_NE(std::find(back.begin(), back.end(), i), back.end())
                    << i << " -> " << l << " one way";
            }
        }
        EXPECT_GT(BorderDistance(p.position.x), 1.0f) << i;
        EXPECT_GT(BorderDistance(p.position.z), 1.0f) << i;
        const auto cell = MapManager::PositionToMapFragment(p.position);
        cells.insert({cell.x, cell.y});
    }
    EXPECT_TRUE(StronglyConnected(net)) << c.name;
    EXPECT_EQ(cells.size(), 49u) << c.name << " must have points in every cell";
}

INSTANTIATE_TEST_SUITE_P(City, CityNetworks,
                         testing::Values(NetworkCase{"Roads", 1.0f, false},
                                         NetworkCase{"Pedestrian", 2.0f, true},
                                         NetworkCase{"Roads.Player", 0.0f, true}),
                         [](const auto& info) {
                             // Googletest allows only letters, digits and underscores in these
                             // names, so "Roads.Player" becomes "Roads_Player".
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

// Lanes are one-way and keep to the right; a lane ending at a junction goes on straight, left and right.
TEST(CityRoads, LanesKeepRightAndJunctionsOfferThreeWaysOn) {
    const auto net = Network("Roads");
    int junctionEnds = 0;
    for (const auto& [i, p] : net) {
        // The remainder is the signed distance to the nearest multiple of 100, so x = 203 and x =
        // 97 both give 3.
        const float ax = std::fabs(std::remainder(p.position.x, 100.0f)),
                    az = std::fabs(std::remainder(p.position.z, 100.0f));
        EXPECT_TRUE(std::fabs(ax - 3) < 1e-3f || std::fabs(az - 3) < 1e-3f) << i << " is not on a lane";
        for (uint32_t l : p.links) {
            const auto& back = net.at(l).links;
            EXPECT_EQ(std::find(back.begin(), back.end(), i), back.end()) << i << " <-> " << l;
        }
        if (p.links.size() == 3) ++junctionEnds;
    }
    // Four lane ends with three links at each of 49 junctions make 196.
    EXPECT_EQ(junctionEnds, 49 * 4);
}
