/*
 * Loads a city layout from JSON, answers lookups over its sites, and builds the JSON scene objects
 * for meshes and box colliders. Load fills a local Layout section by section, throws on the first
 * missing key or broken rule, and so never hands back a half-filled result. Sites are read before
 * stations and garages because both refer to a site by name, and those references are checked
 * through SiteNamed. The stop lists read here set where BuildNetworks puts its waypoints.
 */
#include <fstream>
#include <stdexcept>

#include "CityCommon.h"

namespace CityGen {

namespace {

// Elements past the third are ignored, so a longer array is accepted; a non-numeric element makes
// get throw.
Vec3 ReadVec(const Json& j) {
    if (!j.is_array() || j.size() < 3)
        throw std::runtime_error("a position needs three numbers: " + j.dump());
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
}

// A missing key throws from at, and an empty list is refused too: BuildRoads would create no node
// for a lane segment, and its later junction lookups would then fail.
std::vector<double> ReadList(const Json& j, const char* name) {
    auto v = j.at(name).get<std::vector<double>>();
    if (v.empty()) throw std::runtime_error(std::string("the list '") + name + "' is empty");
    return v;
}

}  // namespace

Layout Layout::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("layout not found: " + path);
    const Json j = Json::parse(in);
    Layout L;
    L.seed = j.at("seed").get<uint64_t>();
    const Json& cells = j.at("cells");
    L.cellMin = cells.at("min");
    L.cellMax = cells.at("max");
    L.cellSize = cells.at("size");
    // Equal values are allowed and give a one-cell city, as the count is max - min + 1: -2 to 2
    // gives 5 cells.
    if (L.cellMax < L.cellMin) throw std::runtime_error("cells: max below min");
    const Json& road = j.at("road");
    L.roadHalfWidth = road.at("halfWidth");
    L.laneOffset = road.at("laneOffset");
    L.sidewalkOuter = road.at("sidewalkOuter");
    L.kerbWidth = road.at("kerbWidth");
    L.kerbHeight = road.at("kerbHeight");
    L.sidewalkHeight = road.at("sidewalkHeight");
    const Json& lots = j.at("lots");
    L.lotInner = lots.at("inner");
    L.lotOuter = lots.at("outer");
    L.setback = lots.at("setback");
    const Json& b = j.at("buildings");
    L.minHeight = b.at("minHeight");
    L.maxHeight = b.at("maxHeight");
    L.floorHeight = b.at("floorHeight");
    L.bayWidth = b.at("bayWidth");
    L.minBays = b.at("minBays");
    L.maxBays = b.at("maxBays");
    L.tallShare = b.at("tallShare");
    L.tallHeight = b.at("tallHeight");
    for (const Json& c : b.at("colours")) L.colours.push_back(ReadVec(c));
    if (L.colours.empty()) throw std::runtime_error("buildings: no facade colours");
    // An exact fit passes. With an inner edge of 10, a setback of 2 and 4 bays of 5, the far side
    // lies at 32, so lotOuter must be at least 32.
    if (L.lotInner + L.setback + L.maxBays * L.bayWidth > L.lotOuter)
        throw std::runtime_error("buildings: the widest building does not fit its lot");
    const Json& d = j.at("densities");
    L.lampDistance = d.at("lampDistance");
    L.sidewalkTrees = ReadList(d, "sidewalkTrees");
    L.lotTrees = d.at("lotTrees");
    L.bins = d.at("bins");
    L.benches = d.at("benches");
    L.smallProps = d.at("smallProps");
    L.clutter = d.at("clutter");
    L.walkers = d.at("walkers");
    // Stops are distances from a junction, listed outwards, and nodes are linked in list order.
    // With edge road stops 10 and 25 and the first junction at -120, the inbound lane reverses
    // them and visits -145, then -130.
    const Json& w = j.at("waypoints");
    L.roadStops = ReadList(w, "roadStops");
    L.edgeRoadStops = ReadList(w, "edgeRoadStops");
    L.sidewalkStops = ReadList(w, "sidewalkStops");
    L.edgeSidewalkStops = ReadList(w, "edgeSidewalkStops");
    L.playerStops = ReadList(w, "playerStops");
    L.edgePlayerStops = ReadList(w, "edgePlayerStops");
    // BuildPedestrian makes the corners from the first sidewalk stop and drops both ends of that
    // list, so stops 8, 30, 52 add only the node at 30 between corners. A single entry would give
    // it an invalid range. A single edge entry would leave the inbound stretch without a node and
    // tie the corner to node 0.
    if (L.sidewalkStops.size() < 2 || L.edgeSidewalkStops.size() < 2)
        throw std::runtime_error("waypoints: sidewalk stops start and end at the junction corners");
    L.safeSpawn = ReadVec(j.at("safeSpawn"));
    L.killZoneDepth = j.at("killZoneDepth");
    for (const Json& s : j.at("sites")) {
        Site site;
        site.name = s.at("name");
        site.kind = s.at("kind");
        site.cellX = s.at("cell")[0];
        site.cellY = s.at("cell")[1];
        // The optional keys are tested first because operator[] on a const Json does not handle a
        // missing key; absent ones leave the Site's initial values.
        if (s.contains("lot")) {
            site.lotX = s["lot"][0];
            site.lotZ = s["lot"][1];
        }
        if (s.contains("at")) site.at = ReadVec(s["at"]);
        if (s.contains("parked")) site.parked = s["parked"];
        L.sites.push_back(site);
    }
    auto prop = [](const Json& p) {
        return PlacedProp{p.at("cell")[0].get<int>(), p.at("cell")[1].get<int>(), ReadVec(p.at("at"))};
    };
    for (const Json& s : j.at("snackMachines")) L.snackMachines.push_back(prop(s));
    L.ball = prop(j.at("ball"));
    for (const Json& v : j.at("parkedVehicles"))
        L.parkedVehicles.push_back(ParkedVehicle{v.at("template"), v.at("cell")[0].get<int>(),
                                                 v.at("cell")[1].get<int>(), ReadVec(v.at("at")),
                                                 v.value("yaw", 0.0)});
    // A layout without this key simply has no stations; garages below work the same way.
    for (const Json& s : j.value("stations", Json::array())) {
        Station st{s.at("name"), s.at("site"), s.at("kind"), s.at("price").get<int>()};
        if (st.kind != "repair" && st.kind != "healing")
            throw std::runtime_error("station '" + st.name + "': kind is repair or healing");
        L.stations.push_back(st);
    }
    for (const Json& g : j.value("garages", Json::array())) {
        Garage garage;
        garage.name = g.at("name");
        garage.site = g.at("site");
        garage.doorAngle = g.at("door").at("angle");
        garage.doorSpeed = g.at("door").at("speed");
        // The parked vehicle is optional, but once given it needs both name and template.
        if (g.contains("parked")) {
            garage.parkedName = g["parked"].at("name");
            garage.parkedTemplate = g["parked"].at("template");
        }
        L.garages.push_back(garage);
    }
    // SiteNamed searches L.sites, so these checks must stay after the loop that fills it.
    for (const Station& s : L.stations)
        if (!L.SiteNamed(s.site))
            throw std::runtime_error("station '" + s.name + "': no site '" + s.site + "'");
    for (const Garage& g : L.garages)
        if (!L.SiteNamed(g.site))
            throw std::runtime_error("garage '" + g.name + "': no site '" + g.site + "'");
    // A target of 0 is valid, yet the template list must still be non-empty.
    auto population = [](const Json& p) {
        Population out{p.at("target").get<int>(), p.at("templates").get<std::vector<std::string>>()};
        if (out.target < 0 || out.templates.empty())
            throw std::runtime_error("population: a target of 0 or more and at least one template");
        return out;
    };
    const Json& pop = j.at("population");
    L.cars = population(pop.at("cars"));
    L.pedestrians = population(pop.at("pedestrians"));
    return L;
}

// Sites of kind "point" are skipped, so they never claim a lot. The first match in file order
// wins, and the pointer refers into sites, so it holds only while that vector is unchanged.
const Site* Layout::SiteOnLot(int cx, int cy, int lx, int lz) const {
    for (const Site& s : sites)
        if (s.kind != "point" && s.cellX == cx && s.cellY == cy && s.lotX == lx && s.lotZ == lz) return &s;
    return nullptr;
}

// Matches on the cell alone; the site's lot numbers play no part.
const Site* Layout::OpenCell(int cx, int cy) const {
    for (const Site& s : sites)
        if (s.kind == "openCell" && s.cellX == cx && s.cellY == cy) return &s;
    return nullptr;
}

// Returns null for an unknown name, which Load turns into an error for stations and garages.
const Site* Layout::SiteNamed(const std::string& name) const {
    for (const Site& s : sites)
        if (s.name == name) return &s;
    return nullptr;
}

// Optional settings are written only when they differ from the plain case: lit when false, texture
// when non-empty, rotation when any axis is non-zero.
Json MeshObject(const std::string& name, const std::string& mesh, Vec3 position, Vec3 scale, Vec3 colour,
                const std::string& texture, Vec3 rotation, bool lit) {
    Json material;
    material["color"] = Colour(colour);
    if (!lit) material["lit"] = false;
    if (!texture.empty()) material["texture"] = texture;
    Json o;
    o["name"] = name;
    o["position"] = V(position);
    if (rotation.x != 0 || rotation.y != 0 || rotation.z != 0) o["rotation"] = V(rotation);
    o["scale"] = V(scale);
    o["components"] = Json::array({Json{{"type", "MeshFilter"}, {"mesh", mesh}},
                                   Json{{"type", "MeshRenderer"}, {"material", material}}});
    return o;
}

// The box's dimensions go into the collider's own size, so no scale is written, and without a mesh
// or renderer component the object carries collision only.
Json ColliderObject(const std::string& name, Vec3 position, Vec3 size) {
    Json o;
    o["name"] = name;
    o["position"] = V(position);
    o["components"] = Json::array({Json{{"type", "BoxCollider"}, {"size", V(size)}}});
    return o;
}

}  // namespace CityGen
