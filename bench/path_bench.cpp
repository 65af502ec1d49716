// The waypoint path search beside Boost Graph's A* on the same road lattice, built from baked waypoint
// records the way a scene carries them. Ours is greedy (it stops at the first chain it finds); Boost's A*
// finds the shortest one, so the counters show what the greedy search saves in expansions and pays in path
// length. Both snap the requested positions to the nearest points inside the timed loop.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/Template.h"
#include "world/navigation/NavigationManager.h"
#include "world/navigation/NavigationPathfindingPointProvider.h"
#include "world/navigation/PathfindingManager.h"

using Keltra::Navigation::NavigationManager;
using Keltra::Pathfinding::IPathfindingPoint;
using Keltra::Pathfinding::NavigationPathfindingPointProvider;
using Keltra::Pathfinding::PathfindingManager;

namespace {

constexpr float kCellSize = 100.0f;
// The city's road density: a waypoint every 25 units.
constexpr float kSpacing = 25.0f;
constexpr int kPairs = 64;
// A fixed seed gives the same queries on each run, so results from separate runs can be compared.
constexpr uint64_t kSeed = 20261226;

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

struct Query {
    Engine::Vector3 start;
    Engine::Vector3 end;
};

// One network in two forms, for the two searches. A vertex number is also the index into positions
// and into the provider's point list. The keys of vertexOf are that provider's point pointers, so
// graph and provider must be built together and the provider kept for as long as the lattice is
// used.
struct Lattice {
    std::string network;
    int cells = 0;
    std::shared_ptr<NavigationPathfindingPointProvider> provider;
    BoostGraph graph;
    std::vector<Engine::Vector3> positions;
    std::unordered_map<const IPathfindingPoint*, Vertex> vertexOf;
    std::vector<Query> pairs;
    Query corner;
};

// The key is the benchmark's "cells" argument, which is 0 for the city. main fills the map before
// the benchmarks run and empties it before its runtime goes away.
std::map<int, Lattice>& Lattices() {
    static std::map<int, Lattice> lattices;
    return lattices;
}

std::string NetworkName(int cells) {
    return "Lattice" + std::to_string(cells);
}

// For 7 cells this is 7 * 100 / 25 = 28 points a side, 784 in all; for 40 cells it is 160 a side,
// 25,600 in all.
int NodesPerSide(int cells) {
    return static_cast<int>(cells * kCellSize / kSpacing);
}

// Baked records of a square lattice of `cells` x `cells` map cells centred on the origin, linked both ways to
// their four neighbours.
void AppendLatticeRecords(int cells, Engine::Json& records) {
    const int side = NodesPerSide(cells);
    // The half spacing puts the points symmetrically about the origin. For 7 cells the first lies
    // at -350 + 12.5 = -337.5 and the last at -337.5 + 27 * 25 = 337.5.
    const float origin = -cells * kCellSize / 2.0f + kSpacing / 2.0f;
    // Indexes start at 1 and run row by row: with 28 a side, (0, 0) is 1, (27, 0) is 28 and (0, 1)
    // is 29. Being computed from the position, they can link to points whose records are not
    // written yet.
    auto index = [side](int i, int j) { return static_cast<uint32_t>(j * side + i + 1); };
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            std::vector<uint32_t> links;
            // The four tests keep links inside the lattice: a corner gets two, a side point three
            // and an inner point four. The neighbour's own record adds the link back.
            if (i > 0) links.push_back(index(i - 1, j));
            if (i + 1 < side) links.push_back(index(i + 1, j));
            if (j > 0) links.push_back(index(i, j - 1));
            if (j + 1 < side) links.push_back(index(i, j + 1));
            records.push_back({{"networkId", NetworkName(cells)},
                               {"index", index(i, j)},
                               {"position", {origin + i * kSpacing, 0.0f, origin + j * kSpacing}},
                               {"availableRadius", 2.0f},
                               {"connectedPointsIndexes", links}});
        }
}

// The route-guidance network of the generated city, as the scene bakes it.
bool AppendCityRoutes(Engine::Json& records) {
    // False means the scene file could not be opened. A scene without matching points still
    // returns true and adds no records.
    std::ifstream in(Engine::ContentPath("scenes/NewCity.json"));
    if (!in) {
        std::fprintf(stderr, "path_bench: the city has not been generated\n");
        return false;
    }
    const Engine::Json scene = Engine::Json::parse(in);
    for (const Engine::Json& o : scene.at("objects"))
        for (const Engine::Json& c : o.value("components", Engine::Json::array()))
            if (c.value("type", "") == "NavigationManager")
                for (const Engine::Json& r : c.at("savedNavPoints"))
                    if (r.at("networkId") == "Roads.Player") records.push_back(r);
    return true;
}

void BuildReference(Lattice& lattice) {
    const auto& points = *lattice.provider->GetPoints();
    // Vertices are added in the provider's order to an empty graph, so add_vertex hands out 0, 1,
    // 2 and so on, equal to v.
    for (Vertex v = 0; v < points.size(); ++v) {
        boost::add_vertex(lattice.graph);
        lattice.vertexOf[points[v]] = v;
        lattice.positions.push_back(points[v]->GetPosition());
    }
    // Edges wait for a second pass because a point can link to one later in the list. The graph is
    // directed, so just the outgoing links are added here. The weight is the straight distance, 25
    // between lattice neighbours.
    for (const IPathfindingPoint* point : points)
        for (const IPathfindingPoint* next : *point->GetConnectedPoints())
            boost::add_edge(lattice.vertexOf[point], lattice.vertexOf[next],
                            Engine::Vector3::Distance(point->GetPosition(), next->GetPosition()),
                            lattice.graph);
}

void BuildQueries(Lattice& lattice) {
    const float half = lattice.cells * kCellSize / 2.0f;
    // The seed depends on the cell count alone, so the city and the 7-cell lattice, both with
    // cells at 7, get the same random pairs.
    Engine::Random::InitState(kSeed + lattice.cells);
    for (int i = 0; i < kPairs; ++i)
        lattice.pairs.push_back(
            {{Engine::Random::Range(-half, half), 0.0f, Engine::Random::Range(-half, half)},
             {Engine::Random::Range(-half, half), 0.0f, Engine::Random::Range(-half, half)}});
    // The longest straight query in the square. The corners lie outside the lattice's outermost
    // points, at 350 against 337.5 for 7 cells, so both ends have to be snapped.
    lattice.corner = {{-half, 0.0f, -half}, {half, 0.0f, half}};
}

// Adds the leg from `from` to the first point, then the legs between points. A first point equal
// to `from` adds nothing, and an empty path has length 0.
float PathLength(const Engine::Vector3& from, const PathfindingManager::Path& path) {
    float length = 0.0f;
    Engine::Vector3 at = from;
    for (const IPathfindingPoint* point : path) {
        length += Engine::Vector3::Distance(at, point->GetPosition());
        at = point->GetPosition();
    }
    return length;
}

// The result refers either to the lattice's own pairs or to the caller's `one`, so `one` must live
// as long as the returned reference is used.
const std::vector<Query>& QueriesOf(const Lattice& lattice, bool corner, std::vector<Query>& one) {
    if (!corner) return lattice.pairs;
    one = {lattice.corner};
    return one;
}

// The totals are divided by the number of queries in the counting pass, giving averages per search
// that don't depend on the timed iterations.
void Report(benchmark::State& state, double expanded, double length, double searches) {
    state.counters["expanded"] = benchmark::Counter(expanded / searches);
    state.counters["length"] = benchmark::Counter(length / searches);
}

// Builds the provider's copy of the network: what a caller pays before each search it starts.
void BM_SnapshotBuild(benchmark::State& state) {
    const std::string network = NetworkName(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The provider is constructed anew in each iteration, so its construction and destruction
        // are both inside the measured time.
        NavigationPathfindingPointProvider provider(network);
        benchmark::DoNotOptimize(provider.GetPoints());
    }
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(NavigationManager::GetAllNetworkNavPoints(network)->size()));
}

PathfindingManager::Result GreedySearch(const Lattice& lattice, const Query& q) {
    return PathfindingManager::FindPathSync(q.start, q.end, lattice.provider.get());
}

// Counters come from one pass over every query, apart from the timed loop, so both searches report the same
// set of queries whatever their iteration counts.
void BM_GreedyFindPathSync(benchmark::State& state) {
    const Lattice& lattice = Lattices().at(static_cast<int>(state.range(0)));
    std::vector<Query> one;
    const auto& queries = QueriesOf(lattice, state.range(1) != 0, one);
    double expanded = 0, length = 0;
    for (const Query& q : queries) {
        const auto result = GreedySearch(lattice, q);
        expanded += result.expanded;
        // Length is measured from the snapped start point, not from the requested position,
        // because Boost's distance also begins at the start vertex. Otherwise the two "length"
        // counters would differ by the snapping leg.
        const IPathfindingPoint* start =
            PathfindingManager::GetClosestPointToPosition(q.start, lattice.provider->GetPoints());
        length += PathLength(start->GetPosition(), result.path);
    }
    std::size_t next = 0;
    // Cycles through the queries in order, so the time is spread over all the pairs. With the
    // single corner query the index is always 0.
    for (auto _ : state) benchmark::DoNotOptimize(GreedySearch(lattice, queries[next++ % queries.size()]));
    Report(state, expanded, length, static_cast<double>(queries.size()));
}

// Carries no data. Throwing it is how the visitor leaves boost::astar_search, which has no return
// value for stopping early.
struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
public:
    GoalVisitor(Vertex goal, int* expanded) : goal_(goal), expanded_(expanded) {}
    void examine_vertex(Vertex v, const BoostGraph&) {
        // The count goes through a pointer because Boost passes visitors by value, and an int
        // member would be lost with the copy. The increment comes before the goal test, so the
        // goal itself is counted.
        ++*expanded_;
        if (v == goal_) throw FoundGoal{};
    }

private:
    Vertex goal_;
    int* expanded_;
};

// Edge weights are straight distances too, so this estimate can't exceed the real remaining
// length, apart from rounding. That is what lets A* deliver the shortest path as the yardstick for
// the greedy search.
class StraightDistance : public boost::astar_heuristic<BoostGraph, float> {
public:
    StraightDistance(const std::vector<Engine::Vector3>* positions, Vertex goal)
        : positions_(positions), goal_(goal) {}
    float operator()(Vertex v) const {
        return Engine::Vector3::Distance((*positions_)[v], (*positions_)[goal_]);
    }

private:
    const std::vector<Engine::Vector3>* positions_;
    Vertex goal_;
};

struct AstarOutcome {
    int expanded = 0;
    float length = 0.0f;
};

AstarOutcome AstarSearch(const Lattice& lattice, const Query& q) {
    const auto* points = lattice.provider->GetPoints();
    // Snaps with the same function and the same points as the greedy benchmark's counting pass, so
    // both lengths start from the same point.
    const Vertex start = lattice.vertexOf.at(PathfindingManager::GetClosestPointToPosition(q.start, points));
    const Vertex goal = lattice.vertexOf.at(PathfindingManager::GetClosestPointToPosition(q.end, points));
    const std::size_t n = boost::num_vertices(lattice.graph);
    // Vertex descriptors here are plain indexes, so the arrays can serve directly as Boost's
    // property maps. They are allocated per search, which makes that cost part of the timed work.
    std::vector<Vertex> predecessor(n);
    std::vector<float> distance(n);
    AstarOutcome outcome;
    try {
        boost::astar_search(lattice.graph, start, StraightDistance(&lattice.positions, goal),
                            boost::predecessor_map(predecessor.data())
                                .distance_map(distance.data())
                                .visitor(GoalVisitor(goal, &outcome.expanded)));
    } catch (const FoundGoal&) {
    }
    // The visitor throws when the goal is taken from the queue, and by then its shortest distance
    // is settled.
    outcome.length = distance[goal];
    return outcome;
}

void BM_BoostAstar(benchmark::State& state) {
    const Lattice& lattice = Lattices().at(static_cast<int>(state.range(0)));
    std::vector<Query> one;
    const auto& queries = QueriesOf(lattice, state.range(1) != 0, one);
    double expanded = 0, length = 0;
    for (const Query& q : queries) {
        const AstarOutcome outcome = AstarSearch(lattice, q);
        expanded += outcome.expanded;
        length += outcome.length;
    }
    std::size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(AstarSearch(lattice, queries[next++ % queries.size()]));
    Report(state, expanded, length, static_cast<double>(queries.size()));
}

// Case 0 is the generated city's "Roads.Player" (7 x 7 cells); the others are plain lattices.
void LatticeArgs(benchmark::internal::Benchmark* b) {
    // Gives six cases. The cells values are keys for Lattices().at, which throws on a missing key,
    // so they must match the list main builds.
    for (int cells : {0, 7, 40})
        for (int corner : {0, 1}) b->Args({cells, corner});
    b->ArgNames({"cells", "corner"});
}

}  // namespace

// There is no case 0 here: this benchmark makes its network name from the number, and main creates
// no "Lattice0".
BENCHMARK(BM_SnapshotBuild)->Arg(7)->Arg(40)->ArgName("cells")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GreedyFindPathSync)->Apply(LatticeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAstar)->Apply(LatticeArgs)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // The runtime is declared first because the scene objects and lattices below are built while
    // it exists.
    Engine::Runtime runtime;
    Engine::Json records = Engine::Json::array();
    for (int cells : {7, 40}) AppendLatticeRecords(cells, records);
    // Stops before any benchmark runs when the city's scene is missing, since case 0 is built from
    // it.
    if (!AppendCityRoutes(records)) return 1;
    // All three networks go into one NavigationManager. Both lattices number their points from 1,
    // so a record is told apart by networkId together with its index.
    Engine::Json root = {{"name", "NavigationManager"},
                         {"components",
                          {{{"type", "NavigationManager"},
                            {"navPointPrefab", "NavPointPrefab"},
                            {"savedNavPoints", std::move(records)}}}}};
    Engine::Instantiate(*Engine::Template::FromJson(std::move(root)));
    for (int cells : {0, 7, 40}) {
        Lattice& lattice = Lattices()[cells];
        // Key 0 is given an extent of 7 cells, so its queries fall within 350 units of the origin
        // on both axes instead of collapsing to a single point.
        lattice.cells = cells == 0 ? 7 : cells;
        lattice.network = cells == 0 ? "Roads.Player" : NetworkName(cells);
        lattice.provider = std::make_shared<NavigationPathfindingPointProvider>(lattice.network);
        BuildReference(lattice);
        BuildQueries(lattice);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The map is static and would otherwise outlive the local runtime. Clearing it here releases
    // the providers while the runtime still exists.
    Lattices().clear();
    return 0;
}
