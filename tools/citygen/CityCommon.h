#pragma once
// Shared pieces of the city generator: the seeded generator, the layout it reads and the JSON helpers that
// build scene objects in the engine's data format.

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace CityGen {

using Json = nlohmann::ordered_json;

// A small, fully specified generator (splitmix64), so every platform draws the same city from one seed.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // In [lo, hi], both ends included.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    uint64_t state_;
};

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

struct Site {
    std::string name, kind;
    int cellX = 0, cellY = 0;
    int lotX = 0, lotZ = 0;  // the quadrant of the cell: -1 or 1 on each axis
    Vec3 at;                 // a point site's offset from its cell centre
    std::string parked;      // a game template (a vehicle) standing at the site, or none
};

struct PlacedProp {
    int cellX, cellY;
    Vec3 at;
};

// A game template standing in a cell from the start (a parked car), streamed with the cell.
struct ParkedVehicle {
    std::string prefab;
    int cellX = 0, cellY = 0;
    Vec3 at;  // offset from the cell centre; y is ignored (it stands on the ground)
    double yaw = 0;
};

// A paid station at a site: "repair" (vehicles) or "healing" (the player), with its price per health point.
struct Station {
    std::string name, site, kind;
    int price = 0;
};

// A garage that keeps one vehicle, at a site, with its door's opening angle and speed, and a vehicle of a
// game template parked beside it under a name.
struct Garage {
    std::string name, site;
    double doorAngle = 92, doorSpeed = 20;
    std::string parkedName, parkedTemplate;
};

// One street population manager: its wanted count and the templates it spawns.
struct Population {
    int target = 0;
    std::vector<std::string> templates;
};

struct Layout {
    uint64_t seed = 1;
    int cellMin = -3, cellMax = 3;
    double cellSize = 100;
    double roadHalfWidth = 6, laneOffset = 3, sidewalkOuter = 10, kerbWidth = 0.3, kerbHeight = 0.14,
           sidewalkHeight = 0.12;
    double lotInner = 10, lotOuter = 48, setback = 1.5;
    double minHeight = 6, maxHeight = 30, floorHeight = 3, bayWidth = 4, tallShare = 0.45, tallHeight = 12.5;
    int minBays = 3, maxBays = 8;
    std::vector<Vec3> colours;
    double lampDistance = 30;
    std::vector<double> sidewalkTrees;
    int lotTrees = 2, bins = 2, benches = 1, smallProps = 3, clutter = 5, walkers = 2;
    std::vector<double> roadStops, edgeRoadStops, sidewalkStops, edgeSidewalkStops, playerStops,
        edgePlayerStops;
    Vec3 safeSpawn{8, 0.5, 20};
    double killZoneDepth = -30;
    std::vector<Site> sites;
    std::vector<PlacedProp> snackMachines;
    PlacedProp ball{0, 0, {}};
    std::vector<ParkedVehicle> parkedVehicles;
    std::vector<Station> stations;
    std::vector<Garage> garages;
    Population cars, pedestrians;

    // Throws std::runtime_error with the reason when the file is missing or does not describe a city.
    static Layout Load(const std::string& path);
    const Site* SiteOnLot(int cx, int cy, int lx, int lz) const;
    const Site* OpenCell(int cx, int cy) const;
    const Site* SiteNamed(const std::string& name) const;
};

// Rounded to the millimetre, so the files stay short and never depend on the last bits of a computation.
inline double R(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;
}
inline Json V(double x, double y, double z) {
    return Json::array({R(x), R(y), R(z)});
}
inline Json V(const Vec3& v) {
    return V(v.x, v.y, v.z);
}
inline Json Colour(const Vec3& c) {
    return Json::array({R(c.x), R(c.y), R(c.z), 1});
}

// An object with a built-in mesh drawn in one colour (and optionally a texture).
Json MeshObject(const std::string& name, const std::string& mesh, Vec3 position, Vec3 scale, Vec3 colour,
                const std::string& texture = "", Vec3 rotation = {}, bool lit = true);
// An object holding only a box collider of that size, centred on its position.
Json ColliderObject(const std::string& name, Vec3 position, Vec3 size);

}  // namespace CityGen
