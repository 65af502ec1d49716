#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Signal.h"
#include "engine/data/Reflect.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"

namespace Keltra::MainThreads {
class MainThreadQueue;
}

// The content of one map cell: placements of object templates grouped in detail layers. The map manager only
// sets the target layer; the fragment turns its object on or off for it and, while on, a loading routine
// instantiates every layer up to the target and destroys the instances of higher layers, one pass every
// 150 ms of real time. "FragmentLoading" / "FragmentUnloading" carry the cell as an
// EventArgs<Engine::Vector2Int> whose record is shared: listeners copy the cell, never keep the record.
//
// Template references: one is taken per instance and given back when that instance is destroyed (its layer
// dropped, or the fragment destroyed). Turning the fragment off gives none back, because its instances stay,
// inactive, and are reused by the next pass.
class MapFragment : public Engine::Behaviour {
public:
    static constexpr const char* kContentAddressPrefix = "Assets/_Game/SceneContent/PrefabsOnScene/";
    static constexpr const char* kContentAddressSuffix = ".prefab";
    static constexpr double kPassInterval = 0.15;

    struct MapElement {
        std::string prefabPath;
        Engine::Vector3 position;
        Engine::Quaternion rotation = Engine::Quaternion::identity();
        Engine::Vector3 scale = Engine::Vector3::one();
        // Run time: the instance, and whether this element holds a template reference for it.
        Engine::Handle<Engine::GameObject> spawnedObjectRef;
        bool holdsTemplate = false;

        static void Reflect(Engine::Reflector<MapElement>& r);
    };

    struct ElementLayer {
        std::uint16_t detailLayer = 0;
        std::vector<MapElement> elements;

        static void Reflect(Engine::Reflector<ElementLayer>& r);
    };

    // What the map manager's worker reads and writes. It lives apart from the component, so the worker never
    // touches a fragment's memory, which a scene unload may free before the manager has stopped its worker.
    struct LayerState {
        // -1: off.
        std::atomic<int> currentTargetLayer{-1};
        // The target changed and no pass has reported it yet.
        std::atomic<bool> updatingLayer{false};
        std::atomic<bool> objectDestroyed{false};
        // A pass failed: the component stays off and the fragment takes no more layers.
        std::atomic<bool> failed{false};
        // Set at construction, never changed; dereferenced on the main thread only.
        Engine::Handle<MapFragment> fragment;
    };

    std::vector<ElementLayer> elementLayers;
    // Offset from the fragment's position of a place where a character can stand.
    Engine::Vector3 safeSpawnPosition;
    Engine::Vector2Int owningMapFragment;

    // Raised when a loading routine starts and when the fragment is disabled.
    Engine::Signal<> Enabled;
    Engine::Signal<> Disabled;

    MapFragment();
    ~MapFragment() override;

    const char* TypeName() const override { return "MapFragment"; }
    static void Reflect(Engine::Reflector<MapFragment>& r);

    // Sets the highest layer to show (-1 turns the fragment off) and queues the object's activation or
    // deactivation to the main thread. False, with nothing queued, when the layer is the current one or the
    // fragment is destroyed or failed. Any thread.
    bool UpdateLoadedLayers(int layer);
    static bool UpdateLoadedLayers(const std::shared_ptr<LayerState>& state, int layer);

    // The fragment's position plus the safe offset.
    Engine::Vector3 GetSafeSpawnPosition() const;

    int currentTargetLayer() const { return state_->currentTargetLayer.load(); }
    bool updatingLayer() const { return state_->updatingLayer.load(); }
    bool objectDestroyed() const { return state_->objectDestroyed.load(); }
    const std::shared_ptr<LayerState>& layerState() const { return state_; }

    static std::string ContentAddress(const std::string& prefabPath);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class ElementStep { Next, Load, Failed };

    // Runs on the main-thread queue's host, so it goes on after the fragment is turned off and can report
    // that; it reaches the fragment only through the handle. `generation` tells a routine that a newer one
    // (the fragment was turned off and on again) has taken over.
    static Engine::Routine LoadingRoutine(Engine::Handle<MapFragment> handle, int generation);
    bool IsCurrent(int generation) const { return generation == generation_ && !objectDestroyed(); }
    // One element of a pass, up to the template load it may need.
    ElementStep VisitElement(MapElement& element, bool shown);
    bool Spawn(MapElement& element);
    void ReleaseInstance(MapElement& element);
    // A pass failed: off for good, and the manager no longer waits for the cell.
    void Fail(const std::string& why);
    static void RaiseCellEvent(const char* name, Engine::Vector2Int cell);

    std::shared_ptr<LayerState> state_;
    int generation_ = 0;
    Engine::RoutineId routine_ = 0;
    Engine::Handle<Keltra::MainThreads::MainThreadQueue> routineHost_;
};
