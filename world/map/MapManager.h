#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Task.h"
#include "framework/events/EventArgs.h"
#include "world/map/MapFragment.h"

// Map cells in x, then y order: the order in which the grid is walked and listed.
struct MapCellLess {
    bool operator()(Engine::Vector2Int a, Engine::Vector2Int b) const {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    }
};
using MapCellSet = std::set<Engine::Vector2Int, MapCellLess>;

// The streamed grid of the game scene. The city is cut into cells of 100 units, each with at most one
// `MapFragment`. The manager follows one tracked object and, on a worker every 100 ms, decides which cells
// are in range and which detail layer each shows, by distance from the tracked cell and by the performance
// level. It reports "LoadingProgressUpdate" until the first "GameMapLoaded", raises "GameMapLoaded" whenever
// loading settles, and answers the grid queries of the other modules. While it exists it is the game flow's
// map (IMapStreaming), so entering play waits for the map and spawns the player on the last cell.
//
// A scene singleton: a second manager removes itself. The static queries read the live manager (main
// thread; PositionToMapFragment anywhere). The worker never touches scene objects: it reads the tracked
// position, the cell sets under the manager's lock and the fragments' atomic layer states, and hands every
// engine call and event to the main-thread queue.
class MapManager : public Engine::Behaviour {
public:
    static constexpr float kCellSize = 100.0f;
    static constexpr int kStartDelayMs = 10;
    static constexpr int kCycleMs = 100;
    static constexpr double kSamplingInterval = 0.3;
    static constexpr const char* kPerformanceCallbackName = "MapManager";

    // Half-width, in cells, of the square kept in range around the tracked cell; 0 is the tracked cell alone.
    int fragmentLoadRadius = 0;
    // Every registered cell is in range, and streaming starts when the manager is created.
    bool loadOnStart = false;

    MapManager();
    ~MapManager() override;

    const char* TypeName() const override { return "MapManager"; }
    static void Reflect(Engine::Reflector<MapManager>& r) {
        r.Field("fragmentLoadRadius", &MapManager::fragmentLoadRadius)
            .Field("loadOnStart", &MapManager::loadOnStart);
    }

    // The cell of a world position: x / 100 and z / 100 in single precision, halves to even, height ignored.
    static Engine::Vector2Int PositionToMapFragment(const Engine::Vector3& position);
    static bool IsPresent();
    static bool IsLoaded();
    static bool IsFragmentLoaded(Engine::Vector2Int cell);
    static int GetFragmentCount();
    // The cell's safe place; an unregistered cell falls back to (0, 0), and without that to (0, 1, 0).
    static Engine::Vector3 GetSafeSpawnPositionOnFragment(Engine::Vector2Int cell);
    // From a fragment's pass in which its layer had changed: the cell is loaded.
    static void FragmentLoadedCompletely(Engine::Vector2Int cell);
    // From a fragment whose routine ended after a pass with the fragment off.
    static void FragmentUnloadedCompletely(Engine::Vector2Int cell);
    // From a fragment whose pass failed: it stays off, and loading no longer waits for its cell.
    static void FragmentFailed(Engine::Vector2Int cell);

    // The performance callback: the modifier is twice the level, and the cells are worked out again.
    void UpdatePerformanceLevel(float level);

    // The live manager's tracked cell (as last computed by the worker).
    static bool TryGetTrackedCell(Engine::Vector2Int& cell);
    // Every registered cell whose fragment has a target layer of at least 0, in x, then y order.
    static std::map<Engine::Vector2Int, int, MapCellLess> TargetLayers();

    bool mapLoaded() const { return mapLoaded_.load(); }
    bool loadedOnce() const { return loadedOnce_.load(); }
    bool keepLoading() const { return keepLoading_.load(); }
    bool hasTrackedObject() const { return hasTrackedObject_.load(); }
    // The streaming loop was started on a worker.
    bool loopStarted() const { return loopStarted_; }

    void Awake() override;
    void OnDestroy() override;

private:
    struct Fragment {
        Engine::Handle<MapFragment> component;
        std::shared_ptr<MapFragment::LayerState> state;
    };

    static MapManager* Live();
    void RegisterFragments();

    // Main thread.
    void StartLoadMap();
    void OnTrackGameObject(const Keltra::Events::EventArgs<>* args);
    void OnApplicationExitEvent();
    void OnLoadGameScene();
    Engine::Routine SampleTrackedObject();
    // Ends the worker and waits for it; idempotent.
    void StopLoop();

    // Worker.
    void FragmentLoadingLoop();
    void RunCycle();
    void UpdateTrackedObjectPosition();
    void UpdateFragmentsCurrentlyInRange();
    void UpdateFragmentLevels();
    void SetFragmentLoadedLayersWithQuality(Engine::Vector2Int cell, const Fragment& fragment);

    bool isInstance_ = false;
    bool loopStarted_ = false;
    Engine::Handle<MapManager> self_;

    // Main thread only.
    Engine::Handle<Engine::GameObject> trackedObject_;
    Engine::RoutineId sampling_ = 0;

    // Filled at creation, read-only afterwards.
    std::map<Engine::Vector2Int, Fragment, MapCellLess> allMapFrags_;

    // Shared with the worker, under mutex_.
    mutable std::mutex mutex_;
    MapCellSet currentFragmentsInRange_;
    MapCellSet loadInProgressFragments_;
    MapCellSet loadedMapFragments_;
    Engine::Vector2Int trackedObjectCurrentFragment_;
    Engine::Vector3 trackedObjectPosition_;

    std::atomic<bool> hasTrackedObject_{false};
    std::atomic<bool> trackedPositionUpdated_{false};
    std::atomic<bool> loadedOnce_{false};
    std::atomic<bool> mapLoaded_{false};
    std::atomic<bool> keepLoading_{true};
    std::atomic<float> performanceModifier_{0.0f};

    Engine::CancellationSource stopLoop_;
    Engine::Task<> loop_;
};
