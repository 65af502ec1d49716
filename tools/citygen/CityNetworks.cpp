#include "CityNetworks.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace CityGen {

namespace {

// The streets run along both axes through every cell centre: axis 0 lines run east-west (s is x), axis 1
// lines run north-south (s is z). A line's stations are the junctions at the cell centres, with the city
// edge beyond the first and last.
struct Grid {
    const Layout& layout;
    int cells() const { return layout.cellMax - layout.cellMin + 1; }
    double Junction(int k) const { return (layout.cellMin + k) * layout.cellSize; }
    double Edge(int side) const {
        return side < 0 ? layout.cellMin * layout.cellSize - layout.cellSize / 2
                        : layout.cellMax * layout.cellSize + layout.cellSize / 2;
    }
    Vec3 At(int axis, int line, double s, double offset, double y = 0) const {
        const double c = Junction(line);
        return axis == 0 ? Vec3{s, y, c + offset} : Vec3{c + offset, y, s};
    }
};

class Network {
public:
    Network(std::string name, double radius, std::vector<Waypoint>& out)
        : name_(std::move(name)), radius_(radius), out_(out), first_(out.size()) {}

    uint32_t Add(Vec3 p) {
        Waypoint w;
        w.position = p;
        w.index = static_cast<uint32_t>(out_.size() - first_);
        w.networkId = name_;
        w.availableRadius = radius_;
        out_.push_back(w);
        return w.index;
    }
    void Link(uint32_t from, uint32_t to) {
        auto& links = out_[first_ + from].connectedPointsIndexes;
        if (from != to && std::find(links.begin(), links.end(), to) == links.end()) links.push_back(to);
    }
    void LinkBoth(uint32_t a, uint32_t b) {
        Link(a, b);
        Link(b, a);
    }

private:
    std::string name_;
    double radius_;
    std::vector<Waypoint>& out_;
    size_t first_;
};

// One-way lanes; traffic keeps to the right, so eastbound runs south of the centreline and northbound east
// of it.
void BuildRoads(const Grid& g, std::vector<Waypoint>& out) {
    Network net("Roads", 1.0, out);
    const Layout& L = g.layout;
    const int n = g.cells();
    // (axis, line, station, dir) -> the lane's first node leaving that junction / last node reaching it.
    std::map<std::tuple<int, int, int, int>, uint32_t> starts, ends;
    // (axis, line, edge side, dir) -> the lane's node at the city edge.
    std::map<std::tuple<int, int, int, int>, uint32_t> edgeOut, edgeIn;
    for (int axis = 0; axis < 2; ++axis)
        for (int line = 0; line < n; ++line)
            for (int dir : {1, -1}) {
                const double offset = (axis == 0 ? -dir : dir) * L.laneOffset;
                // Segments in travel order; station -1 is the edge behind, n the edge ahead.
                for (int step = 0; step <= n; ++step) {
                    const int from = dir > 0 ? step - 1 : n - step;
                    const int to = from + dir;
                    std::vector<double> s;
                    const bool fromEdge = from < 0 || from >= n, toEdge = to < 0 || to >= n;
                    if (fromEdge) {
                        const double j = g.Junction(to);
                        for (auto it = L.edgeRoadStops.rbegin(); it != L.edgeRoadStops.rend(); ++it)
                            s.push_back(j - dir * *it);
                    } else {
                        const double j = g.Junction(from);
                        for (double o : toEdge ? L.edgeRoadStops : L.roadStops) s.push_back(j + dir * o);
                    }
                    uint32_t prev = 0;
                    for (size_t k = 0; k < s.size(); ++k) {
                        const uint32_t id = net.Add(g.At(axis, line, s[k], offset));
                        if (k > 0) net.Link(prev, id);
                        prev = id;
                        if (k == 0) {
                            if (fromEdge)
                                edgeIn[{axis, line, from < 0 ? -1 : 1, dir}] = id;
                            else
                                starts[{axis, line, from, dir}] = id;
                        }
                        if (k + 1 == s.size()) {
                            if (toEdge)
                                edgeOut[{axis, line, to < 0 ? -1 : 1, dir}] = id;
                            else
                                ends[{axis, line, to, dir}] = id;
                        }
                    }
                }
            }
    // U-turns at the city edge, so no lane ends in a dead end.
    for (const auto& [key, id] : edgeOut) {
        const auto [axis, line, side, dir] = key;
        net.Link(id, edgeIn.at({axis, line, side, -dir}));
    }
    // At every junction each arriving lane goes on straight, left or right (no U-turn).
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int axis = 0; axis < 2; ++axis)
                for (int dir : {1, -1}) {
                    const int line = axis == 0 ? j : i, station = axis == 0 ? i : j;
                    const uint32_t end = ends.at({axis, line, station, dir});
                    for (int outAxis = 0; outAxis < 2; ++outAxis)
                        for (int outDir : {1, -1}) {
                            if (outAxis == axis && outDir == -dir) continue;
                            const int outLine = outAxis == 0 ? j : i, outStation = outAxis == 0 ? i : j;
                            net.Link(end, starts.at({outAxis, outLine, outStation, outDir}));
                        }
                }
}

// Two-way sidewalks on both sides of every street, joined at the junction corners, with a crossing over
// each arm of every junction.
void BuildPedestrian(const Grid& g, std::vector<Waypoint>& out) {
    Network net("Pedestrian", 2.0, out);
    const Layout& L = g.layout;
    const int n = g.cells();
    const double w = L.sidewalkStops.front();
    const double y = L.sidewalkHeight;
    std::map<std::tuple<int, int, int, int>, uint32_t> corners;  // (i, j, sx, sz)
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int sx : {-1, 1})
                for (int sz : {-1, 1})
                    corners[{i, j, sx, sz}] = net.Add({g.Junction(i) + sx * w, y, g.Junction(j) + sz * w});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int s : {-1, 1}) {
                net.LinkBoth(corners[{i, j, -1, s}], corners[{i, j, 1, s}]);
                net.LinkBoth(corners[{i, j, s, -1}], corners[{i, j, s, 1}]);
            }
    for (int axis = 0; axis < 2; ++axis)
        for (int line = 0; line < n; ++line)
            for (int side : {-1, 1})
                for (int station = -1; station < n; ++station) {
                    // The stretch from `station` to the next one, towards +s.
                    const bool fromEdge = station < 0, toEdge = station + 1 >= n;
                    const int junction = fromEdge ? 0 : station;
                    auto corner = [&](int st, int towards) {
                        return axis == 0 ? corners.at({st, line, towards, side})
                                         : corners.at({line, st, side, towards});
                    };
                    std::vector<double> inner(L.sidewalkStops.begin() + 1, L.sidewalkStops.end() - 1);
                    if (fromEdge || toEdge)
                        inner.assign(L.edgeSidewalkStops.begin() + 1, L.edgeSidewalkStops.end());
                    if (fromEdge) std::reverse(inner.begin(), inner.end());
                    uint32_t prev = fromEdge ? 0 : corner(station, 1);
                    bool havePrev = !fromEdge;
                    for (double o : inner) {
                        const double s = fromEdge ? g.Junction(junction) - o : g.Junction(station) + o;
                        const uint32_t id = net.Add(g.At(axis, line, s, side * w, y));
                        if (havePrev) net.LinkBoth(prev, id);
                        prev = id;
                        havePrev = true;
                    }
                    if (!toEdge) net.LinkBoth(prev, corner(station + 1, -1));
                }
}

// The centrelines, two-way, for route guidance: a node at every junction and either side of it.
void BuildPlayerRoutes(const Grid& g, std::vector<Waypoint>& out) {
    Network net("Roads.Player", 0.0, out);
    const Layout& L = g.layout;
    const int n = g.cells();
    std::map<std::pair<int, int>, uint32_t> junctions;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) junctions[{i, j}] = net.Add({g.Junction(i), 0, g.Junction(j)});
    for (int axis = 0; axis < 2; ++axis)
        for (int line = 0; line < n; ++line)
            for (int station = -1; station < n; ++station) {
                const bool fromEdge = station < 0, toEdge = station + 1 >= n;
                auto junction = [&](int st) {
                    return axis == 0 ? junctions.at({st, line}) : junctions.at({line, st});
                };
                std::vector<double> stops = (fromEdge || toEdge) ? L.edgePlayerStops : L.playerStops;
                if (fromEdge) std::reverse(stops.begin(), stops.end());
                bool havePrev = !fromEdge;
                uint32_t prev = fromEdge ? 0 : junction(station);
                for (double o : stops) {
                    const double s = fromEdge ? g.Junction(0) - o : g.Junction(station) + o;
                    const uint32_t id = net.Add(g.At(axis, line, s, 0));
                    if (havePrev) net.LinkBoth(prev, id);
                    prev = id;
                    havePrev = true;
                }
                if (!toEdge) net.LinkBoth(prev, junction(station + 1));
            }
}

}  // namespace

std::vector<Waypoint> BuildNetworks(const Layout& layout) {
    const Grid g{layout};
    std::vector<Waypoint> out;
    BuildRoads(g, out);
    BuildPedestrian(g, out);
    BuildPlayerRoutes(g, out);
    return out;
}

Json WaypointJson(const Waypoint& w) {
    Json j;
    j["position"] = V(w.position);
    j["index"] = w.index;
    j["networkId"] = w.networkId;
    j["availableRadius"] = R(w.availableRadius);
    j["connectedPointsIndexes"] = w.connectedPointsIndexes;
    return j;
}

}  // namespace CityGen
