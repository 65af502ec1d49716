// Builds the city from content/city/layout.json into the build folder: the "NewCity" scene, the templates of
// every cell's streets, buildings and props, the textures, the baked waypoints and the named points. Usage:
// tolvaran_citygen LAYOUT OUTPUT_DIR   (OUTPUT_DIR is the build folder's content/). The same layout gives the
// same bytes on every run.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "CityBuildings.h"
#include "CityCommon.h"
#include "CityNetworks.h"
#include "CityTextures.h"

namespace fs = std::filesystem;
using namespace CityGen;

namespace {

// Render layers the game names at start-up; the camera settings give the small things shorter view distances.
constexpr int kGroundLayer = 8, kBuildingsLayer = 10, kPropsLayer = 11, kFoliageLayer = 12,
              kClutterLayer = 13;

// A parked vehicle stands just above the ground, clear of the pad's markings.
constexpr double kParkedHeight = 0.05;

// Red, green and blue run from 0 to 1 and sit in x, y and z, the order in which Colour reads a
// Vec3. The roof colour also serves the stair housings on top, so the two always match.
const Vec3 kPaving{0.7, 0.69, 0.66}, kKerb{0.82, 0.81, 0.78}, kRoof{0.36, 0.36, 0.38},
    kMetal{0.24, 0.26, 0.3};

// One placed template in a cell's streamed content. BuildCell fills these in and WriteScene turns
// each into a list entry with a scale of 1 and a rotation about the y axis only.
struct Element {
    std::string prefabPath;  // the template key under City/, or a game template's key
    // An absolute position, not an offset from the cell centre, although the fragment that lists
    // it has a position of its own.
    Vec3 position;           // world
    double yaw = 0;
    // Decides whether WriteScene puts "City/" in front of the path. It is true for templates this
    // program writes and has to be cleared for the game's own, such as parked vehicles, or their
    // key would point into the generated folder.
    bool cityTemplate = true;
};

// What one cell streams in, keyed by detail layer: 0 holds the ground, buildings, helipad and
// parked vehicles, 1 the lamps, bins and bench, 2 the trees, hydrants and planters, 3 the clutter
// and the walker. The map is ordered, so the layers are written in ascending order, and a layer
// without elements has no entry.
struct CellContent {
    int x, y;
    std::map<int, std::vector<Element>> layers;
};

// Turns one layout into the files of the city. Run drives everything in a fixed order, because the
// random generator, the waypoints and the written templates are state that the later steps build
// on. Every random draw moves the generator on, so a draw added, removed or moved changes whatever
// is drawn after it.
class Generator {
public:
    // The seed is read from L_ and not from the parameter, which has already been moved from. This
    // works because L_ is declared before rng_, and members are initialised in the order of their
    // declaration.
    Generator(Layout layout, fs::path out, fs::path gameTemplates)
        : L_(std::move(layout)),
          out_(std::move(out)),
          gameTemplates_(std::move(gameTemplates)),
          rng_(L_.seed) {}

    // The waypoints must be built before the first cell, since AddWalker looks up its links in
    // them, and the scene comes last because it lists what the cells collected. The cells are
    // built row by row, and that order is part of the result: all of them draw from the same
    // generator.
    void Run() {
        // Emptying both folders first keeps templates of cells or lots that a changed layout no
        // longer has from staying behind. A folder that does not exist yet is no error here. This
        // has to happen before anything is written below them.
        fs::remove_all(out_ / "templates" / "City");
        fs::remove_all(out_ / "city");
        fs::create_directories(out_ / "scenes");
        WriteSharedTemplates();
        networks_ = BuildNetworks(L_);
        std::vector<CellContent> cells;
        for (int j = L_.cellMin; j <= L_.cellMax; ++j)
            for (int i = L_.cellMin; i <= L_.cellMax; ++i) cells.push_back(BuildCell(i, j));
        WriteScene(cells);
    }

private:
    // ---- files ----

    void WriteJson(const fs::path& path, const Json& j) {
        // Template keys contain slashes, so the folders between the output root and the file are
        // made on demand.
        fs::create_directories(path.parent_path());
        // Binary mode keeps line ends as a single "\n" on every platform, and the ordered JSON
        // type keeps keys in the order they were added. Both are needed for the same layout to
        // give the same bytes. A file that cannot be opened leaves the stream failed, so the check
        // after the write throws.
        std::ofstream f(path, std::ios::binary);
        f << j.dump(1) << "\n";
        if (!f) throw std::runtime_error("cannot write " + path.string());
    }

    // The key is a path without extension below templates/City. For example
    // "Cells/Cell_0_0/Building_SW" becomes templates/City/Cells/Cell_0_0/Building_SW.json, and the
    // scene refers to it as "City/Cells/Cell_0_0/Building_SW".
    void WriteTemplate(const std::string& key, Json root) {
        WriteJson(out_ / "templates" / "City" / (key + ".json"), root);
    }

    // Works on a copy and descends through the children, so the layer ends up on every node of the
    // tree and replaces one that was set before. Call it once the tree is complete: children added
    // afterwards get no layer.
    static Json WithLayer(Json o, int layer) {
        o["layer"] = layer;
        if (o.contains("children"))
            for (Json& c : o["children"]) c = WithLayer(c, layer);
        return o;
    }

    // ---- shared templates ----

    void WriteSharedTemplates() {
        // With the layout's default sizes half is 50, hw is 6 and sw is 10: the road reaches 6
        // from the cell's axes, the sidewalk lies between 6 and 10, and the cell ends at 50.
        const double h = L_.sidewalkHeight, kh = L_.kerbHeight, half = L_.cellSize / 2, hw = L_.roadHalfWidth;
        const double sw = L_.sidewalkOuter;
        Json ground;
        // One tile serves every cell, so it is built around the origin and must not depend on a
        // cell's coordinates. Its collider is 1 thick and centred at -0.5, which puts the top face
        // at height 0, level with the drawn surface.
        ground["name"] = "StreetTile";
        ground["components"] = Json::array({Json{
            {"type", "BoxCollider"}, {"center", V(0, -0.5, 0)}, {"size", V(L_.cellSize, 1, L_.cellSize)}}});
        Json children = Json::array();
        // The scale is a tenth of the cell size because the plane mesh is taken as 10 units wide:
        // 100 / 10 = 10 gives a surface 100 wide.
        children.push_back(MeshObject("Surface", "Plane", {0, 0, 0}, {L_.cellSize / 10, 1, L_.cellSize / 10},
                                      {1, 1, 1}, StreetTexture(out_.string(), L_)));
        // Counts sidewalks and kerbs together, so the numbers in their names skip (Sidewalk0,
        // Sidewalk1, Kerb2, Kerb3, Sidewalk4) but no name occurs twice.
        int n = 0;
        for (int sx : {-1, 1})
            for (int sz : {-1, 1}) {
                // Each quadrant's sidewalk is an L of two slabs. With the default sizes the first
                // runs from 6 to 50 along z (length 44, middle 28) and takes in the corner, and
                // the second covers only 10 to 50 along x (length 40, middle 30). They meet
                // without overlapping.
                const double alongLen = half - hw, alongMid = (half + hw) / 2;
                const double acrossLen = half - sw, acrossMid = (half + sw) / 2;
                // The collider is a unit cube on an object that is itself scaled to the slab's
                // size, so it covers the slab exactly. Writing the real size here would apply the
                // scale twice.
                auto slab = [&](Vec3 p, Vec3 s) {
                    Json o = MeshObject("Sidewalk" + std::to_string(n++), "Box", p, s, kPaving);
                    o["components"].push_back(Json{{"type", "BoxCollider"}, {"size", V(1, 1, 1)}});
                    children.push_back(o);
                };
                slab({sx * (hw + sw) / 2, h / 2, sz * alongMid}, {sw - hw, h, alongLen});
                slab({sx * acrossMid, h / 2, sz * (hw + sw) / 2}, {acrossLen, h, sw - hw});
                const double kw = L_.kerbWidth;
                // The kerb lies within the sidewalk's own strip, from 6 to 6.3 by default, and
                // shows only because it is higher: 0.14 against 0.12. It gets no collider, so the
                // step is felt at the slab's edge and height.
                children.push_back(MeshObject("Kerb" + std::to_string(n++), "Box",
                                              {sx * (hw + kw / 2), kh / 2, sz * alongMid}, {kw, kh, alongLen},
                                              kKerb));
                children.push_back(MeshObject("Kerb" + std::to_string(n++), "Box",
                                              {sx * alongMid, kh / 2, sz * (hw + kw / 2)}, {alongLen, kh, kw},
                                              kKerb));
            }
        ground["children"] = children;
        WriteTemplate("Street/Ground", WithLayer(ground, kGroundLayer));

        // A street lamp whose arm reaches along local -x, over the road.
        Json lamp{{"name", "StreetLamp"}};
        // The cylinder mesh is taken as 2 high, so a scale of 3 centred at height 3 gives a pole
        // from 0 to 6, where the arm is attached. That is also why its collider is 2 high in the
        // pole's own units.
        Json pole = MeshObject("Pole", "Cylinder", {0, 3, 0}, {0.16, 3, 0.16}, kMetal);
        pole["components"].push_back(Json{{"type", "BoxCollider"}, {"size", V(1, 2, 1)}});
        lamp["children"] = Json::array(
            {pole, MeshObject("Arm", "Box", {-0.6, 6, 0}, {1.3, 0.08, 0.08}, kMetal),
             MeshObject("Light", "Box", {-1.2, 5.9, 0}, {0.6, 0.14, 0.3}, {1, 0.95, 0.75}, "", {}, false)});
        WriteTemplate("Street/StreetLamp", WithLayer(lamp, kPropsLayer));

        Json tree{{"name", "Tree"}};
        // Only the trunk has a collider, 2.5 high, and the crowns are drawn without one, so
        // nothing collides with the foliage.
        Json trunk = MeshObject("Trunk", "Cylinder", {0, 1.25, 0}, {0.3, 1.25, 0.3}, {0.4, 0.29, 0.2});
        trunk["components"].push_back(Json{{"type", "BoxCollider"}, {"size", V(1, 2, 1)}});
        tree["children"] = Json::array(
            {trunk, MeshObject("Crown", "Sphere", {0, 3.5, 0}, {2.6, 2.4, 2.6}, {0.26, 0.5, 0.22}),
             MeshObject("Crown2", "Sphere", {0.45, 4.3, 0.3}, {1.7, 1.5, 1.7}, {0.34, 0.58, 0.26})});
        WriteTemplate("Street/Tree", WithLayer(tree, kFoliageLayer));

        // A bin stands as static scenery until something hits it hard enough; its trigger notices the hit.
        Json bin{{"name", "Bin"}};
        // Both boxes share a centre, and the trigger is the larger: 0.9 against 0.6 across, so it
        // reaches 0.15 beyond the solid box on each side. That margin is needed for the trigger to
        // be entered before the solid box stops whatever hits it.
        bin["components"] =
            Json::array({Json{{"type", "BoxCollider"}, {"center", V(0, 0.55, 0)}, {"size", V(0.6, 1.1, 0.6)}},
                         Json{{"type", "BoxCollider"},
                              {"center", V(0, 0.55, 0)},
                              {"size", V(0.9, 1.2, 0.9)},
                              {"isTrigger", true}},
                         Json{{"type", "OptimizedRigidbody"}, {"requiredForce", 100}, {"objectMass", 20}}});
        bin["children"] =
            Json::array({MeshObject("Body", "Cylinder", {0, 0.5, 0}, {0.6, 0.5, 0.6}, {0.2, 0.42, 0.3}),
                         MeshObject("Lid", "Cylinder", {0, 1.04, 0}, {0.65, 0.03, 0.65}, kMetal)});
        WriteTemplate("Street/Bin", WithLayer(bin, kPropsLayer));

        Json bench{{"name", "Bench"}};
        // The seat runs along local z with its back on the +x side, so the bench faces local -x,
        // the same way the lamp's arm points. BuildCell relies on this and turns both by the same
        // rule.
        bench["components"] = Json::array(
            {Json{{"type", "BoxCollider"}, {"center", V(0, 0.45, 0)}, {"size", V(0.6, 0.9, 1.8)}}});
        bench["children"] =
            Json::array({MeshObject("Seat", "Box", {0, 0.45, 0}, {0.5, 0.08, 1.8}, {0.55, 0.38, 0.24}),
                         MeshObject("Back", "Box", {0.22, 0.75, 0}, {0.06, 0.5, 1.8}, {0.55, 0.38, 0.24}),
                         MeshObject("LegA", "Box", {0, 0.22, 0.75}, {0.5, 0.44, 0.06}, kMetal),
                         MeshObject("LegB", "Box", {0, 0.22, -0.75}, {0.5, 0.44, 0.06}, kMetal)});
        WriteTemplate("Street/Bench", WithLayer(bench, kPropsLayer));

        // Template roots stand at the placement; their shapes sit on the ground under them.
        auto rooted = [](const char* name, Json shapes, Json components = Json::array()) {
            Json o{{"name", name}, {"children", std::move(shapes)}};
            if (!components.empty()) o["components"] = std::move(components);
            return o;
        };
        auto box = [](Vec3 centre, Vec3 size) {
            return Json::array({Json{{"type", "BoxCollider"}, {"center", V(centre)}, {"size", V(size)}}});
        };
        const Vec3 red{0.78, 0.16, 0.12};
        // Hydrants and planters share the trees' render layer, and BuildCell also puts them into
        // the trees' detail layer, so all three appear and disappear together.
        WriteTemplate(
            "Street/Hydrant",
            WithLayer(rooted("Hydrant",
                             Json::array({MeshObject("Body", "Cylinder", {0, 0.4, 0}, {0.3, 0.4, 0.3}, red),
                                          MeshObject("Cap", "Sphere", {0, 0.82, 0}, {0.33, 0.2, 0.33}, red)}),
                             box({0, 0.45, 0}, {0.3, 0.9, 0.3})),
                      kFoliageLayer));
        WriteTemplate(
            "Street/Planter",
            WithLayer(
                rooted("Planter",
                       Json::array(
                           {MeshObject("Box", "Box", {0, 0.3, 0}, {1.2, 0.6, 1.2}, {0.6, 0.58, 0.55}),
                            MeshObject("Shrub", "Sphere", {0, 0.9, 0}, {1.0, 0.8, 1.0}, {0.3, 0.52, 0.24})}),
                       box({0, 0.3, 0}, {1.2, 0.6, 1.2})),
                kFoliageLayer));
        // Clutter has no colliders: it is only seen up close.
        WriteTemplate(
            "Street/Clutter_Bag",
            WithLayer(rooted("TrashBag", Json::array({MeshObject("Bag", "Sphere", {0, 0.25, 0},
                                                                 {0.6, 0.5, 0.55}, {0.12, 0.12, 0.13})})),
                      kClutterLayer));
        WriteTemplate(
            "Street/Clutter_Box",
            WithLayer(rooted("Carton", Json::array({MeshObject("Box", "Box", {0, 0.2, 0}, {0.6, 0.4, 0.45},
                                                               {0.66, 0.52, 0.34})})),
                      kClutterLayer));
        const Vec3 orange{0.95, 0.45, 0.1};
        WriteTemplate(
            "Street/Clutter_Cone",
            WithLayer(
                rooted("Cone",
                       Json::array({MeshObject("Cone", "Cylinder", {0, 0.35, 0}, {0.28, 0.3, 0.28}, orange),
                                    MeshObject("Base", "Box", {0, 0.03, 0}, {0.42, 0.06, 0.42}, orange)})),
                kClutterLayer));
        // The pad is drawn 0.02 above the ground so that the two surfaces do not flicker through
        // each other, and it stays below kParkedHeight, at which a vehicle stands on it. Its scale
        // of 1.6 makes it 16 units wide.
        WriteTemplate(
            "Street/Helipad",
            WithLayer(rooted("Helipad", Json::array({MeshObject("Pad", "Plane", {0, 0.02, 0}, {1.6, 1, 1.6},
                                                                {1, 1, 1}, HelipadTexture(out_.string()))})),
                      kGroundLayer));
    }

    // ---- one cell ----

    CellContent BuildCell(int i, int j) {
        // Collects the cell's elements and writes its own templates on the way. The order is
        // fixed: the lots come first, because they fill the list of building footprints that the
        // trees and the clutter are tested against.
        CellContent c{i, j, {}};
        const Vec3 centre{i * L_.cellSize, 0, j * L_.cellSize};
        // Takes offsets from the cell centre and stores world positions on the ground. Each call
        // appends to its layer, which lets the callers below adjust the new element through
        // back().
        auto add = [&](int layer, const std::string& key, double x, double z, double yaw = 0) {
            c.layers[layer].push_back({key, {centre.x + x, 0, centre.z + z}, yaw});
        };
        add(0, "Street/Ground", 0, 0);
        for (const ParkedVehicle& v : L_.parkedVehicles)
            if (v.cellX == i && v.cellY == j) {
                add(0, v.prefab, v.at.x, v.at.z, v.yaw);
                // Sets the height by hand because add puts everything at 0. The height in the
                // layout entry is not used.
                c.layers[0].back().position.y = kParkedHeight;
                c.layers[0].back().cityTemplate = false;
            }
        const Site* openCell = L_.OpenCell(i, j);
        std::vector<std::pair<Vec3, Vec3>> blocked;  // footprints (min, max) that lot props keep out of
        for (int sx : {-1, 1})
            for (int sz : {-1, 1}) {
                // An open cell claims all four lots at once, so no lot of it gets a building.
                // Otherwise each lot is looked up separately, and a null result means an ordinary
                // lot.
                const Site* site = openCell ? openCell : L_.SiteOnLot(i, j, sx, sz);
                // A purchasable site still gets its normal building and trees, whereas any other
                // site leaves the lot without them. Such a lot draws nothing from the generator,
                // so adding or removing a site changes the buildings that are drawn after it.
                if (site && site->kind != "purchasable") {
                    // The loop meets the open cell's site once for each of the four lots, and
                    // comparing its lot with the current one places the pad and its vehicle a
                    // single time.
                    if (site->kind == "openCell" && site->lotX == sx && site->lotZ == sz &&
                        site->name == "Airfield") {
                        add(0, "Street/Helipad", sx * LotCentre(), sz * LotCentre());
                        // After the ground and the pad, so it lands on them when the cell comes in.
                        if (!site->parked.empty()) {
                            add(0, site->parked, sx * LotCentre(), sz * LotCentre());
                            c.layers[0].back().position.y = kParkedHeight;
                            c.layers[0].back().cityTemplate = false;
                        }
                    }
                    continue;
                }
                // The footprint comes back relative to the cell centre. The template has its
                // origin in the middle of the building, so it is placed at the midpoint of the two
                // corners.
                auto [key, lo, hi] = BuildBuilding(i, j, sx, sz);
                add(0, key, (lo.x + hi.x) / 2, (lo.z + hi.z) / 2);
                blocked.push_back({lo, hi});
                // A tree is left out when LotSpot finds no room, so lotTrees is an upper limit.
                // The building's footprint has to be in the list already, or trees could stand
                // inside it.
                for (int t = 0; t < L_.lotTrees; ++t)
                    if (auto p = LotSpot(sx, sz, blocked)) add(2, "Street/Tree", p->x, p->z);
            }
        // Along every arm of the junction, on both sidewalks: trees, the lamps, bins and a bench.
        const double edge = (L_.roadHalfWidth + L_.sidewalkOuter) / 2;
        // Numbers the eight sidewalk strips from 0 to 7: 0 to 3 flank the east-west road and 4 to
        // 7 the north-south one. The counts in the layout are compared with it, so bins = 2 fills
        // strips 0 and 1, and a count above 8 adds nothing more.
        int arm = 0;
        for (int axis = 0; axis < 2; ++axis)
            for (int s : {-1, 1})
                for (int side : {-1, 1}) {
                    // Converts a distance from the junction and a distance from the road's middle
                    // line into an offset, so the placements below are written once for all eight
                    // strips. Axis 0 runs along x and axis 1 along z.
                    auto at = [&](double along, double across) {
                        return axis == 0 ? Vec3{s * along, 0, side * across}
                                         : Vec3{side * across, 0, s * along};
                    };
                    // By default this is 9.3, close to the sidewalk's outer edge at 10. Everything
                    // placed along the strip stays between 9.1 and 9.5.
                    const double kerbSide = L_.sidewalkOuter - 0.7;
                    // Turns local -x towards the road. East of the north-south road that is
                    // already the case, so the yaw is 0, and west of it the yaw is 180. On the
                    // east-west road the north side needs -90 and the south side 90.
                    const double lampYaw = axis == 1 ? (side > 0 ? 0 : 180) : (side > 0 ? -90 : 90);
                    Vec3 p = at(L_.lampDistance, L_.sidewalkOuter - 0.6);
                    add(1, "Street/StreetLamp", p.x, p.z, lampYaw);
                    for (double d : L_.sidewalkTrees) {
                        p = at(d, kerbSide + 0.2);
                        add(2, "Street/Tree", p.x, p.z);
                    }
                    if (arm < L_.bins) {
                        p = at(36, kerbSide);
                        add(1, "Street/Bin", p.x, p.z);
                    }
                    // Strip 7 is the east side of the northern arm, so a cell gets at most one
                    // bench, however large the count is.
                    if (arm == 7 && L_.benches > 0) {
                        p = at(24, kerbSide - 0.2);
                        add(1, "Street/Bench", p.x, p.z,
                            axis == 1 ? (side > 0 ? 0 : 180) : (side > 0 ? -90 : 90));
                    }
                    // Even strips get a hydrant and odd ones a planter: with a count of 3 the
                    // result is hydrant, planter, hydrant. They stand at 46 along the arm, beyond
                    // the bins at 36 and the lamps at their default 30.
                    if (arm < L_.smallProps) {
                        p = at(46, kerbSide + 0.1);
                        add(2, arm % 2 ? "Street/Planter" : "Street/Hydrant", p.x, p.z);
                    }
                    (void)edge;
                    ++arm;
                }
        static const char* kClutter[] = {"Street/Clutter_Bag", "Street/Clutter_Box", "Street/Clutter_Cone"};
        for (int k = 0; k < L_.clutter; ++k) {
            const int sx = rng_.Range(0, 1) ? 1 : -1, sz = rng_.Range(0, 1) ? 1 : -1;
            // A piece that finds no free spot is dropped, so the clutter count is an upper limit
            // too.
            if (auto p = LotSpot(sx, sz, blocked))
                add(3, kClutter[rng_.Range(0, 2)], p->x, p->z, rng_.Range(0, 359));
        }
        AddWalker(c, centre);
        return c;
    }

    // A jogger on the sidewalk west of the north-south road. Its template carries its start waypoint, linked
    // to the two nearest of the cell's "Pedestrian" points, from where it wanders the sidewalks.
    void AddWalker(CellContent& c, const Vec3& centre) {
        // The start is 8 west of the road's middle line, halfway across the default sidewalk from
        // 6 to 10. It is a world position already, which is why the walker is appended directly at
        // the end and not through add, which would shift it by the cell centre again.
        const Vec3 start{centre.x - 8, 0, centre.z + 12.5};
        const double half = L_.cellSize / 2;
        std::vector<std::pair<double, uint32_t>> near;
        for (const Waypoint& w : networks_) {
            if (w.networkId != "Pedestrian") continue;
            // The comparison leaves out points lying exactly on the cell's border, so a walker is
            // linked only to points strictly inside its own cell.
            if (std::fabs(w.position.x - centre.x) >= half || std::fabs(w.position.z - centre.z) >= half)
                continue;
            const double dx = w.position.x - start.x, dz = w.position.z - start.z;
            // Squared distances are enough for ordering. The index is second in the pair, so
            // sorting settles equal distances by index and the choice of links does not depend on
            // the sort algorithm.
            near.push_back({dx * dx + dz * dz, w.index});
        }
        // A cell without pedestrian points gets no walker and no template. With a single point the
        // walker has one link instead of two.
        if (near.empty()) return;
        std::sort(near.begin(), near.end());
        Json links = Json::array();
        for (size_t k = 0; k < near.size() && k < 2; ++k) links.push_back(near[k].second);
        const std::string name = "Walker_" + std::to_string(c.x) + "_" + std::to_string(c.y);
        // Varies the shirt by cell without a random draw. Cell (1, -2) gives (1 + 3) % 4 = 0 and
        // (-2 + 3) % 4 = 1, so red is 0.2 and blue is 0.5. Adding 3 keeps the remainders from
        // going negative for coordinates down to -3.
        const Vec3 shirt{0.2 + 0.1 * ((c.x + 3) % 4), 0.35, 0.6 - 0.1 * ((c.y + 3) % 4)};
        // The starting point is named by the path of the child created below, so the walker's name
        // and "StartPoint" have to agree in both places.
        Json walker{
            {"name", name},
            {"components", Json::array({Json{{"type", "NavPointPathFollower"},
                                             {"startingNavPoint", name + "/StartPoint"},
                                             {"movementSpeed", 2},
                                             {"rotationSpeed", 2}}})},
            {"children",
             Json::array({MeshObject("Body", "Capsule", {0, 0.9, 0}, {0.6, 0.85, 0.6}, shirt),
                          MeshObject("Head", "Sphere", {0, 1.65, 0}, {0.3, 0.3, 0.3}, {0.85, 0.68, 0.55}),
                          Json{{"name", "StartPoint"},
                               {"components", Json::array({Json{{"type", "NavPoint"},
                                                                {"networkId", "Pedestrian"},
                                                                {"availableRadius", 2},
                                                                {"connectedIndexes", links}}})}}})}};
        WriteTemplate("Walkers/" + name, WithLayer(walker, kClutterLayer));
        c.layers[3].push_back({"Walkers/" + name, start, 0});
    }

    // The middle of a lot measured from the cell centre along either axis, before the sign of the
    // quadrant is applied: (10 + 48) / 2 = 29 by default.
    double LotCentre() const { return (L_.lotInner + L_.lotOuter) / 2; }

    // A free spot in a lot, clear of the buildings (and 1 unit from their walls); none after a few tries.
    std::optional<Vec3> LotSpot(int sx, int sz, const std::vector<std::pair<Vec3, Vec3>>& blocked) {
        // Each try costs two draws, whether it succeeds or not, so a crowded lot moves the
        // generator on further than an empty one. The limit of 12 keeps the loop finite when a
        // building fills the lot.
        for (int tries = 0; tries < 12; ++tries) {
            const double x = sx * rng_.Range(L_.lotInner + 2, L_.lotOuter - 2);
            const double z = sz * rng_.Range(L_.lotInner + 2, L_.lotOuter - 2);
            bool clear = true;
            // The footprint is widened by 1.5 on every side: a building from 11.5 to 31.5 keeps
            // out everything between 10 and 33. The list holds buildings only, so props are not
            // tested against each other.
            for (const auto& [lo, hi] : blocked)
                if (x > lo.x - 1.5 && x < hi.x + 1.5 && z > lo.z - 1.5 && z < hi.z + 1.5) clear = false;
            if (clear) return Vec3{R(x), 0, R(z)};
        }
        return std::nullopt;
    }

    // ---- buildings ----

    // Drawn-only relief that catches the sun's shadows: a plinth, a ledge every few floors and, on the roof,
    // a stair housing, plant boxes and on taller blocks a water tank. Placed from the lot's own numbers,
    // never from the layout generator, so the layout stays what it was.
    void AddFacadeDetails(Json& children, int i, int j, int sx, int sz, double w, double d, double h,
                          int floors, const Vec3& colour) const {
        // The relief uses the facade's own colour at 72 percent brightness, so it matches
        // whichever colour the building drew.
        const Vec3 stone{colour.x * 0.72, colour.y * 0.72, colour.z * 0.72};
        children.push_back(MeshObject("Plinth", "Box", {0, 0.35, 0}, {w + 0.12, 0.7, d + 0.12}, stone));
        int ledge = 0;
        for (int f = 1; f < floors; ++f) {
            // Gives a ledge above the ground floor and then at every fourth floor below the roof.
            // A building of 9 floors with a floor height of 3 gets them at floors 1, 4 and 8, at
            // heights 3, 12 and 24.
            if (f != 1 && f % 4 != 0) continue;
            children.push_back(MeshObject("Ledge" + std::to_string(ledge++), "Box",
                                          {0, f * L_.floorHeight, 0}, {w + 0.3, 0.2, d + 0.3}, stone));
        }
        // A fixed mix of the lot's coordinates and quadrant, so a lot keeps its roof layout
        // whatever the seed is. The first product is a signed int and overflows once i goes beyond
        // 29 in either direction, which limits how wide a city may be.
        const uint32_t lotHash = static_cast<uint32_t>((i * 73856093) ^ (j * 19349663) ^
                                                       ((sx > 0) * 83492791) ^ ((sz > 0) * 2654435761u));
        // Takes four bits of the hash as a value from 0 to 1 in steps of 1/15. The argument has to
        // stay below 8, as a larger one would shift by 32 bits or more; 0 to 5 are in use.
        auto share = [lotHash](int k) { return static_cast<double>((lotHash >> (k * 4)) & 15u) / 15.0; };
        const double top = h + 0.4;
        // The offsets keep the housing on the roof. With w = 12 and a share of 0, hx is -0.5 * 8 =
        // -4, so the housing spans -5.2 to -2.8 while the roof's edge is at -6. The water tank
        // below uses the same offset mirrored and shortened to 0.6, which puts it across the
        // roof's middle.
        const double hx = (share(0) - 0.5) * (w - 4.0), hz = (share(1) - 0.5) * (d - 4.0);
        children.push_back(MeshObject("StairHouse", "Box", {hx, top + 1.2, hz}, {2.4, 2.4, 2.4}, kRoof));
        for (int k = 0; k < 2; ++k) {
            const double ux = (share(2 + k) - 0.5) * (w - 2.0), uz = (share(4 + k) - 0.5) * (d - 2.0);
            children.push_back(MeshObject("RoofUnit" + std::to_string(k), "Box", {ux, top + 0.45, uz},
                                          {1.4, 0.9, 1.0}, Vec3{0.55, 0.56, 0.58}));
        }
        if (floors >= 5)
            children.push_back(MeshObject("WaterTank", "Cylinder", {-hx * 0.6, top + 2.0, -hz * 0.6},
                                          {1.6, 1.0, 1.6}, Vec3{0.42, 0.32, 0.24}));
    }

    // Draws one building, writes its template and returns the key with the footprint's corners
    // relative to the cell centre. It always takes five draws: two for the bays, then the tall
    // choice, the floors and the colour.
    std::tuple<std::string, Vec3, Vec3> BuildBuilding(int i, int j, int sx, int sz) {
        const int bx = rng_.Range(L_.minBays, L_.maxBays), bz = rng_.Range(L_.minBays, L_.maxBays);
        // The default heights give 2, 5 and 10: low buildings have 2 to 4 floors, tall ones 5 to
        // 10. The extra 1 makes the smallest tall building exceed tallHeight, 15 against 12.5. The
        // layout must leave both ranges non-empty, because Range divides by the number of values.
        const int lowFloors = static_cast<int>(std::ceil(L_.minHeight / L_.floorHeight));
        const int tallFloors = static_cast<int>(std::floor(L_.tallHeight / L_.floorHeight)) + 1;
        const int maxFloors = static_cast<int>(std::floor(L_.maxHeight / L_.floorHeight));
        const bool tall = rng_.Unit() < L_.tallShare;
        const int floors = tall ? rng_.Range(tallFloors, maxFloors) : rng_.Range(lowFloors, tallFloors - 1);
        // The layout has to name at least one colour: with an empty list the range would be 0 to
        // -1, and Range would divide by zero.
        const Vec3 colour = L_.colours[rng_.Range(0, static_cast<int>(L_.colours.size()) - 1)];
        const double w = bx * L_.bayWidth, d = bz * L_.bayWidth, h = floors * L_.floorHeight;
        // The street walls of every building stand at this distance from the road's middle lines,
        // 11.5 by default, and size only pushes the far walls outwards. On the negative side the
        // low corner is therefore -11.5 - w. The largest default building, 8 bays of 4, ends at
        // 43.5, inside the lot's limit of 48.
        const double near = L_.lotInner + L_.setback;
        const Vec3 lo{sx > 0 ? near : -near - w, 0, sz > 0 ? near : -near - d};
        const Vec3 hi{lo.x + w, h, lo.z + d};

        // Indexed first by east and then by north, so a lot with sx = -1 and sz = 1 is "NW". The
        // name goes into the template key and keeps the four buildings of a cell apart.
        static const char* kLot[2][2] = {{"SW", "NW"}, {"SE", "NE"}};
        const std::string lot = kLot[sx > 0][sz > 0];
        const std::string cell = "Cell_" + std::to_string(i) + "_" + std::to_string(j);
        Json b{{"name", "Building_" + std::to_string(i) + "_" + std::to_string(j) + "_" + lot}};
        Json children = Json::array();
        // Opposite facades are equally wide and share a texture: the north and south ones have bx
        // bays, the east and west ones bz.
        const std::string frontBack = FacadeTexture(out_.string(), bx, floors, L_.seed);
        const std::string sides = FacadeTexture(out_.string(), bz, floors, L_.seed);
        // Quads face -z; each facade is turned to face outwards.
        children.push_back(MeshObject("FacadeS", "Quad", {0, h / 2, -d / 2}, {w, h, 1}, colour, frontBack));
        children.push_back(
            MeshObject("FacadeN", "Quad", {0, h / 2, d / 2}, {w, h, 1}, colour, frontBack, {0, 180, 0}));
        children.push_back(
            MeshObject("FacadeE", "Quad", {w / 2, h / 2, 0}, {d, h, 1}, colour, sides, {0, -90, 0}));
        children.push_back(
            MeshObject("FacadeW", "Quad", {-w / 2, h / 2, 0}, {d, h, 1}, colour, sides, {0, 90, 0}));
        children.push_back(MeshObject("Roof", "Box", {0, h + 0.2, 0}, {w + 0.3, 0.4, d + 0.3}, kRoof));
        AddFacadeDetails(children, i, j, sx, sz, w, d, h, floors, colour);
        // Colliders in wall pieces no longer than 8 and no higher than 16, so each origin stays near its
        // surface (the camera arm skips far origins).
        const double t = 0.5;
        // Splits the height evenly instead of cutting off full pieces of 16: a building 30 high
        // gets two rows of 15.
        const int rows = static_cast<int>(std::ceil(h / 16.0));
        int n = 0;
        // Covers one side with equal collider pieces. A length of 20 gives 3 pieces of 6.67,
        // centred at -6.67, 0 and 6.67. The offset is the wall's distance from the building's
        // middle on the other axis, and n runs on over all four calls so that the names stay
        // unique.
        auto walls = [&](double length, bool alongX, double offset) {
            const int pieces = static_cast<int>(std::ceil(length / 8.0));
            for (int r = 0; r < rows; ++r)
                for (int k = 0; k < pieces; ++k) {
                    const double a = -length / 2 + (k + 0.5) * length / pieces, y = (r + 0.5) * h / rows;
                    const Vec3 size =
                        alongX ? Vec3{length / pieces, h / rows, t} : Vec3{t, h / rows, length / pieces};
                    const Vec3 pos = alongX ? Vec3{a, y, offset} : Vec3{offset, y, a};
                    children.push_back(ColliderObject("Wall" + std::to_string(n++), pos, size));
                }
        };
        // Each wall is moved in by half its thickness, which puts its outer face level with the
        // drawn facade. The first two walls run the full width, corners included, so the other two
        // are shortened by the thickness at both ends to avoid overlapping them.
        walls(w, true, -d / 2 + t / 2);
        walls(w, true, d / 2 - t / 2);
        walls(d - 2 * t, false, w / 2 - t / 2);
        walls(d - 2 * t, false, -w / 2 + t / 2);
        // The roof is tiled the same way, with pieces up to 8 on each side at the height of the
        // drawn slab. A tile's number is a * rz + c, which is different for every tile.
        const int rx = static_cast<int>(std::ceil(w / 8.0)), rz = static_cast<int>(std::ceil(d / 8.0));
        for (int a = 0; a < rx; ++a)
            for (int c = 0; c < rz; ++c)
                children.push_back(
                    ColliderObject("Roof" + std::to_string(a * rz + c),
                                   {-w / 2 + (a + 0.5) * w / rx, h + 0.2, -d / 2 + (c + 0.5) * d / rz},
                                   {w / rx, 0.4, d / rz}));
        b["children"] = children;
        const std::string key = "Cells/" + cell + "/Building_" + lot;
        WriteTemplate(key, WithLayer(b, kBuildingsLayer));
        return {key, lo, hi};
    }

    // ---- the scene ----

    Vec3 SafeSpawn(int i, int j) const {
        return {i * L_.cellSize + L_.safeSpawn.x, L_.safeSpawn.y, j * L_.cellSize + L_.safeSpawn.z};
    }

    // The one rule for where a site lies in the world. The teleports, the site markers, the
    // stations and the garages all get their positions from it, so they stay in agreement.
    Vec3 SitePoint(const Site& s) const {
        const Vec3 c{s.cellX * L_.cellSize, 0, s.cellY * L_.cellSize};
        if (s.kind == "point") return {c.x + s.at.x, s.at.y, c.z + s.at.z};
        if (s.kind == "purchasable") {
            // On the sidewalk before the building's street front.
            const double front = L_.lotInner + L_.setback + 2 * L_.bayWidth;
            return {c.x + s.lotX * (L_.roadHalfWidth + L_.sidewalkOuter) / 2, L_.sidewalkHeight,
                    c.z + s.lotZ * front};
        }
        return {c.x + s.lotX * LotCentre(), 0, c.z + s.lotZ * LotCentre()};
    }

    // Gathers the fixed objects and the cells' element lists into one scene. The file is written
    // at the very end, so an error on the way, such as a pickup template that cannot be read,
    // leaves no new scene behind.
    void WriteScene(const std::vector<CellContent>& cells) {
        Json objects = Json::array();
        // The sun travels north-east, so the street fronts seen from the spawns (looking north) are lit.
        objects.push_back(Json{{"name", "Sun"},
                               {"rotation", V(50, 30, 0)},
                               {"components", Json::array({Json{{"type", "Light"},
                                                                {"color", Json::array({1, 0.96, 0.88, 1})},
                                                                {"intensity", 1.1}}})}});
        // The streets' traffic and walkers around the player.
        objects.push_back(Json{{"name", "Traffic"},
                               {"components", Json::array({Json{{"type", "CarManager"},
                                                                {"targetCarCount", L_.cars.target},
                                                                {"carPrefabArray", L_.cars.templates}}})}});
        objects.push_back(
            Json{{"name", "Pedestrians"},
                 {"components", Json::array({Json{{"type", "PedestrianManager"},
                                                  {"targetPedestrianCount", L_.pedestrians.target},
                                                  {"pedestrianPrefabArray", L_.pedestrians.templates}}})}});
        objects.push_back(Json{{"name", "SceneEvents"},
                               {"components", Json::array({Json{{"type", "StartEventCaller"},
                                                                {"eventName", "GameSceneLoaded"},
                                                                {"stringParameter", "NewCity"}}})}});
        // The weapon roster of every game scene.
        objects.push_back(Json{{"name", "WeaponManager"}, {"template", "WeaponManager"}});
        // These distances go by layer name, while the templates carry the numbers from the top of
        // the file, so both have to fit the names the game gives its layers. Ground and buildings
        // are not listed.
        Json distances = Json::array({Json{{"layerName", "StreetProps"}, {"cullingDistance", 160}},
                                      Json{{"layerName", "Foliage"}, {"cullingDistance", 130}},
                                      Json{{"layerName", "Clutter"}, {"cullingDistance", 60}}});
        objects.push_back(Json{{"name", "CameraSettings"},
                               {"components", Json::array({Json{{"type", "CameraSettingsManager"},
                                                                {"layersWithCullDistances", distances}}})}});
        // Cells -3..3 stream around the player: layers 3 to 0 by distance, the outer ring unloaded.
        objects.push_back(Json{{"name", "MapManager"},
                               {"components", Json::array({Json{{"type", "MapManager"},
                                                                {"fragmentLoadRadius", 2},
                                                                {"loadOnStart", false}}})}});
        // Each cell becomes an inactive fragment at its centre. Its safe spawn is written as an
        // offset from that centre, whereas the elements inside keep their world positions.
        Json cityCells = Json::array();
        for (const CellContent& c : cells) {
            Json layers = Json::array();
            for (const auto& [layer, elements] : c.layers) {
                Json list = Json::array();
                for (const Element& e : elements)
                    list.push_back(Json{{"prefabPath", (e.cityTemplate ? "City/" : "") + e.prefabPath},
                                        {"position", V(e.position)},
                                        {"rotation", V(0, e.yaw, 0)},
                                        {"scale", V(1, 1, 1)}});
                layers.push_back(Json{{"detailLayer", layer}, {"elements", list}});
            }
            Json fragment{
                {"type", "MapFragment"}, {"safeSpawnPosition", V(L_.safeSpawn)}, {"elementLayers", layers}};
            cityCells.push_back(
                Json{{"name", "MapFragment_" + std::to_string(c.x) + "_" + std::to_string(c.y)},
                     {"active", false},
                     {"position", V(c.x * L_.cellSize, 0, c.y * L_.cellSize)},
                     {"components", Json::array({fragment})}});
        }
        objects.push_back(Json{{"name", "City"}, {"children", cityCells}});
        Json records = Json::array();
        for (const Waypoint& w : networks_) records.push_back(WaypointJson(w));
        objects.push_back(Json{{"name", "Navigation"},
                               {"components", Json::array({Json{{"type", "NavigationManager"},
                                                                {"navPointPrefab", "NavPointPrefab"},
                                                                {"savedNavPoints", records}}})}});
        objects.push_back(Json{
            {"name", "Teleports"},
            {"components",
             Json::array({Json{{"type", "TeleportManager"}, {"teleportationPoints", TeleportPoints()}}})}});
        AddZones(objects);
        AddDropsAndExplosives(objects);
        AddPolice(objects);
        AddPlacedPickups(objects);
        AddServiceBuildings(
            L_, [this](const Site& s) { return SitePoint(s); }, objects);
        Json sites = Json::array();
        for (const Site& s : L_.sites)
            sites.push_back(Json{{"name", "Site_" + s.name}, {"position", V(SitePoint(s))}});
        objects.push_back(Json{{"name", "Sites"}, {"children", sites}});
        int n = 0;
        for (const PlacedProp& p : L_.snackMachines) {
            // The machine is 1.8 high and its centre is 0.9 above the sidewalk, so it stands on
            // the paving. The height in the layout is ignored here, unlike for the ball below,
            // where it is added to the sidewalk's.
            Json m = MeshObject(
                "SnackMachine_" + std::to_string(++n), "Box",
                {p.cellX * L_.cellSize + p.at.x, L_.sidewalkHeight + 0.9, p.cellY * L_.cellSize + p.at.z},
                {0.9, 1.8, 0.8}, {0.75, 0.16, 0.18});
            m["components"].push_back(Json{{"type", "BoxCollider"}, {"size", V(1, 1, 1)}});
            m["components"].push_back(
                Json{{"type", "SnackMachineInteractable"}, {"cashPrize", 20}, {"healAmount", 30}});
            m["children"] = Json::array({Reach(m["name"], 1.2)});
            objects.push_back(m);
        }
        Json ball = MeshObject("Ball", "Sphere",
                               {L_.ball.cellX * L_.cellSize + L_.ball.at.x, L_.sidewalkHeight + L_.ball.at.y,
                                L_.ball.cellY * L_.cellSize + L_.ball.at.z},
                               {0.5, 0.5, 0.5}, {0.9, 0.3, 0.2});
        // The radius is in the ball's own units: 0.5 at a scale of 0.5 matches the drawn ball,
        // 0.25 in the world. In the same way its reach of 4 comes to 2.
        ball["components"].push_back(Json{{"type", "SphereCollider"}, {"radius", 0.5}});
        ball["components"].push_back(Json{{"type", "Rigidbody"}, {"mass", 1}});
        ball["components"].push_back(Json{{"type", "BallInteractable"}, {"rigidbodyRef", "Ball"}});
        ball["children"] = Json::array({Reach("Ball", 4)});
        objects.push_back(ball);
        WriteJson(out_ / "scenes" / "NewCity.json", Json{{"objects", objects}});
    }

    // The trigger around an interactable within which the player is offered its use (in the object's own,
    // possibly scaled, units).
    static Json Reach(const std::string& target, double radius) {
        // The trigger sits on a child and finds its interactable by name, so the target has to be
        // exactly the name of the object it is attached to, and that name has to be unique in the
        // scene.
        return Json{{"name", "Reach"},
                    {"components",
                     Json::array({Json{{"type", "SphereCollider"}, {"radius", radius}, {"isTrigger", true}},
                                  Json{{"type", "InteractableCollider"}, {"interactableRef", target}}})}};
    }

    // A kill zone under the whole city and push-back walls along its limits, pushing inwards.
    void AddZones(Json& objects) const {
        // Cells are placed by their centres, so the limits lie half a cell further out: -350 and
        // 350 for cells -3 to 3. The same two numbers serve x and z, since the city is square.
        const double lo = L_.cellMin * L_.cellSize - L_.cellSize / 2,
                     hi = L_.cellMax * L_.cellSize + L_.cellSize / 2;
        const double span = hi - lo, mid = (lo + hi) / 2;
        auto trigger = [](Vec3 size) {
            return Json{{"type", "BoxCollider"}, {"size", V(size)}, {"isTrigger", true}};
        };
        // Reaches 100 beyond the city on every side, so something that falls just outside the
        // limits still lands in it.
        objects.push_back(Json{
            {"name", "KillZone"},
            {"position", V(mid, L_.killZoneDepth, mid)},
            {"components", Json::array({trigger({span + 200, 6, span + 200}), Json{{"type", "KillZone"}}})}});
        Json walls = Json::array();
        const double depth = 4, height = 40;
        struct Wall {
            const char* name;
            Vec3 position, size, axis;
        };
        // The walls lie just inside the limits: the eastern one covers 346 to 350 by default. They
        // rise from the ground to 40, and each axis points back towards the middle.
        const Wall list[] = {
            {"North", {mid, height / 2, hi - depth / 2}, {span, height, depth}, {0, 0, -1}},
            {"South", {mid, height / 2, lo + depth / 2}, {span, height, depth}, {0, 0, 1}},
            {"East", {hi - depth / 2, height / 2, mid}, {depth, height, span}, {-1, 0, 0}},
            {"West", {lo + depth / 2, height / 2, mid}, {depth, height, span}, {1, 0, 0}},
        };
        for (const Wall& w : list)
            walls.push_back(
                Json{{"name", std::string("PushBack") + w.name},
                     {"position", V(w.position)},
                     {"components", Json::array({trigger(w.size), Json{{"type", "PushBackZone"},
                                                                       {"pushBackAxis", V(w.axis)},
                                                                       {"pushBackForce", 300000}}})}});
        objects.push_back(Json{{"name", "CityLimits"}, {"children", walls}});
    }

    // The wanted level: kills of walkers and of officers raise it, and each star brings one more officer.
    static void AddPolice(Json& objects) {
        Json penalties = Json::array({Json{{"unitType", "Pedestrian"}, {"wantedLevelPenalty", 25}},
                                      Json{{"unitType", "Police"}, {"wantedLevelPenalty", 35}}});
        Json difficulties = Json::array();
        // Five entries that differ only in the number of units, from 1 in the first to 5 in the
        // last, so their order in the list matters.
        for (int officers = 1; officers <= 5; ++officers)
            difficulties.push_back(
                Json{{"maxUnits", officers}, {"possibleUnitPrefabs", Json::array({"PoliceOfficer"})}});
        objects.push_back(Json{{"name", "Police"},
                               {"components", Json::array({Json{{"type", "PoliceManager"},
                                                                {"killPenalties", penalties},
                                                                {"difficulties", difficulties}}})}});
    }

    // The kill-drop table, the names the spawn command knows, and clusters of three propane tanks in four
    // cells (fixed scene objects, shown while their cell is loaded).
    void AddDropsAndExplosives(Json& objects) const {
        auto row = [](const char* name, const char* prefab, double chance, int lo, int hi) {
            // The prefab key is left out for the "Nothing" row, which is how a kill can drop no
            // item. The chances add up to 12, so they are not fractions of 1.
            Json r{{"chance", chance}, {"itemName", name}, {"minAmount", lo}, {"maxAmount", hi}};
            if (prefab) r["itemPrefab"] = prefab;
            return r;
        };
        const Json drops =
            Json::array({row("Ammo", "AmmoPickup", 3, 1, 2), row("MedKit", "MedKitPickup", 1, 1, 1),
                         row("Money", "MoneyPickup", 4, 20, 100), row("Grenade", "GrenadePickup", 1, 1, 2),
                         row("Nothing", nullptr, 3, 0, 0)});
        Json names = Json::array();
        for (const char* n : {"AmmoPickup", "MedKitPickup", "MoneyPickup", "GrenadePickup", "PropaneTank",
                              "Grenade", "Helicopter", "Gunman", "PassiveGunman"})
            names.push_back(Json{{"name", n}, {"prefabAsset", n}});
        // Adds the layout's vehicles and pedestrians under their template names, so a new one
        // needs no change here. Duplicates are not removed: a template named in both populations
        // is listed twice.
        for (const Population* p : {&L_.cars, &L_.pedestrians})
            for (const std::string& t : p->templates) names.push_back(Json{{"name", t}, {"prefabAsset", t}});
        objects.push_back(Json{
            {"name", "Drops"},
            {"components", Json::array({Json{{"type", "DropManager"}, {"possibleDrops", drops}},
                                        Json{{"type", "ObjectDictionary"}, {"preDefinedObjects", names}}})}});
        const int clusters[4][2] = {{-1, 0}, {2, 2}, {0, -3}, {-3, 1}};
        Json tanks = Json::array();
        for (const auto& c : clusters) {
            // In the open corner of the lot behind the south-west building, clear of the sidewalks.
            const double x = c[0] * L_.cellSize - 46, z = c[1] * L_.cellSize - 46;
            const double offsets[3][2] = {{0, 0}, {-1, 1}, {0.4, 1.4}};
            for (int k = 0; k < 3; ++k)
                tanks.push_back(
                    Json{{"template", "PropaneTank"},
                         {"name", "PropaneTank_" + std::to_string(c[0]) + "_" + std::to_string(c[1]) + "_" +
                                      std::to_string(k)},
                         {"position", V(x + offsets[k][0], 0, z + offsets[k][1])},
                         {"components", Json::array({Json{{"type", "MapFragmentVisibilityHelper"}}})}});
        }
        objects.push_back(Json{{"name", "PropaneTanks"}, {"children", tanks}});
    }

    // Pickups laid out in the streets, each kind in three cells, on the sidewalk west of the north-south road
    // (fixed scene objects, shown while their cell is loaded). Unlike drops they stay until collected: each
    // kind's placed template is the game's own with a despawn time of 0.
    void AddPlacedPickups(Json& objects) {
        struct Kind {
            const char* name;
            int cells[3][2];
        };
        // The twelve cells are all different, so no cell holds two pickups. They are fixed, not
        // taken from the layout, and fit a city that spans at least -3 to 3.
        const Kind kinds[] = {
            {"AmmoPickup", {{1, 0}, {-2, -1}, {3, 2}}},
            {"MedKitPickup", {{0, 1}, {-1, -3}, {2, -2}}},
            {"MoneyPickup", {{-1, 1}, {1, -1}, {-3, 3}}},
            {"GrenadePickup", {{2, 0}, {0, -2}, {-2, 2}}},
        };
        Json pickups = Json::array();
        int k = 0;
        for (const Kind& kind : kinds) {
            const std::string key = std::string("Placed") + kind.name;
            // Written once per kind and shared by its three pickups. The key has no "City/" here
            // because WriteTemplate supplies that folder, but the scene entry below has to name
            // it.
            WriteTemplate(key, KeptPickup(kind.name));
            for (const auto& c : kind.cells)
                pickups.push_back(
                    Json{{"template", "City/" + key},
                         {"name",
                          std::string(kind.name) + "_" + std::to_string(c[0]) + "_" + std::to_string(c[1])},
                         {"position", V(c[0] * L_.cellSize - 8, 0.5, c[1] * L_.cellSize - 30 + 6 * k)},
                         {"components", Json::array({Json{{"type", "MapFragmentVisibilityHelper"}}})}});
            ++k;
        }
        objects.push_back(Json{{"name", "Pickups"}, {"children", pickups}});
    }

    // The game's pickup template with every despawn time set to 0 (never).
    Json KeptPickup(const std::string& name) const {
        std::ifstream f(gameTemplates_ / (name + ".json"), std::ios::binary);
        if (!f) throw std::runtime_error("cannot read template " + name);
        Json root = Json::parse(f);
        bool found = false;
        // Looks only at the root's own components. A template without any gives an empty loop and
        // ends in the error below, because a pickup that still despawned would go unnoticed until
        // it vanished in the game.
        for (Json& c : root["components"])
            if (c.contains("despawnTime")) {
                c["despawnTime"] = 0;
                found = true;
            }
        if (!found) throw std::runtime_error("template " + name + " has no despawn time");
        return root;
    }

    // The named points of the city: each cell's safe spawn as "Cell_i_j" and one point per site.
    Json TeleportPoints() const {
        Json points = Json::array();
        for (int j = L_.cellMin; j <= L_.cellMax; ++j)
            for (int i = L_.cellMin; i <= L_.cellMax; ++i)
                points.push_back(Json{{"name", "Cell_" + std::to_string(i) + "_" + std::to_string(j)},
                                      {"position", V(SafeSpawn(i, j))}});
        for (const Site& s : L_.sites) {
            Vec3 p = SitePoint(s);
            // Raised so that whoever arrives is set down from just above the surface and does not
            // start inside it.
            p.y += 0.5;
            // Beside a parked vehicle, toward the cell's centre, rather than inside it.
            if (!s.parked.empty()) p.x -= 12.0 * s.lotX;
            points.push_back(Json{{"name", s.name}, {"position", V(p)}});
        }
        AddGaragePoints(
            L_, [this](const Site& s) { return SitePoint(s); }, points);
        return points;
    }

    // Keep this before rng_: the generator's seed is read from it during construction.
    Layout L_;
    fs::path out_;
    fs::path gameTemplates_;
    // Empty until Run fills it. AddWalker reads it for the links and WriteScene writes the same
    // points into the scene, so it must not change between the two.
    std::vector<Waypoint> networks_;
    Rng rng_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tolvaran_citygen LAYOUT OUTPUT_DIR\n");
        return 2;
    }
    // Loading the layout happens inside the block as well, so a missing or invalid layout is
    // reported like any failure while writing. The exit code is 1 for these errors and 2 for wrong
    // arguments.
    try {
        // The layout lives in content/city/, the game's templates in content/templates/.
        Generator(Layout::Load(argv[1]), argv[2], fs::path(argv[1]).parent_path().parent_path() / "templates")
            .Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "citygen: %s\n", e.what());
        return 1;
    }
    return 0;
}
