/*
 * Builds small streaming maps inside a test runtime and records what the map code raises while
 * frames run. A test places fragments first, then a manager, then tracks an object and raises the
 * start event, and steps frames until the result shows. Two logs fill up meanwhile: the fixture
 * keeps the names of raised events, and a recorder component keeps the payloads of the map's
 * events. Fragments are also held by cell, so a test can reach one by its coordinates while it is
 * inactive.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "framework/assetloading/AssetManager.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/performance/PerformanceManager.h"
#include "tests/support/TestRuntime.h"
#include "world/map/MapFragment.h"
#include "world/map/MapManager.h"

namespace MapTests {

using Cell = Engine::Vector2Int;

// Keeps the payloads of the map's events, in the order they were raised.
class MapEventRecorder : public Engine::Behaviour {
public:
    // The lists grow for the whole test and are not cleared here, so a test compares the full list
    // or remembers a size and looks for growth.
    std::vector<float> progress;
    std::vector<Cell> fragmentChanges;
    std::vector<Cell> loading;
    std::vector<Cell> unloading;
    // Per "GameMapLoaded": how many of `watched` were loaded at that moment.
    std::vector<int> loadedAtMapLoaded;
    // To be filled before the map loads: while it is empty, a GameMapLoaded adds a 0 to the list
    // above.
    std::vector<Cell> watched;

    const char* TypeName() const override { return "MapEventRecorder"; }
    void Awake() override {
        using Keltra::Events::EventSystem;
        using Keltra::Events::Listener;
        // Registered on waking up, which SetUp brings about before a test adds its fragments and
        // manager, so the lists begin with the map's first event.
        EventSystem::RegisterEventListener(GameEvent::LoadingProgressUpdate,
                                           Listener::Of(this, &MapEventRecorder::OnProgress));
        EventSystem::RegisterEventListener(GameEvent::TrackedGameObjectFragmentChanged,
                                           Listener::Of(this, &MapEventRecorder::OnFragmentChanged));
        EventSystem::RegisterEventListener(GameEvent::FragmentLoading,
                                           Listener::Of(this, &MapEventRecorder::OnLoading));
        EventSystem::RegisterEventListener(GameEvent::FragmentUnloading,
                                           Listener::Of(this, &MapEventRecorder::OnUnloading));
        EventSystem::RegisterEventListener(GameEvent::GameMapLoaded,
                                           Listener::Of(this, &MapEventRecorder::OnMapLoaded));
    }
    void OnProgress(const Keltra::Events::EventArgs<>* args) {
        // ArgsAs gives null for a record of another type, so such an event leaves no entry. The
        // next three handlers filter the same way.
        if (auto* a = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<float>>(args))
            progress.push_back(a->value);
    }
    void OnFragmentChanged(const Keltra::Events::EventArgs<>* args) {
        if (auto* a = Keltra::Events::ArgsAs<TrackedGoFragChangedEventArgs>(args))
            fragmentChanges.push_back(a->newFragCoordinates);
    }
    void OnLoading(const Keltra::Events::EventArgs<>* args) {
        if (auto* a = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<Cell>>(args))
            loading.push_back(a->value);
    }
    void OnUnloading(const Keltra::Events::EventArgs<>* args) {
        if (auto* a = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<Cell>>(args))
            unloading.push_back(a->value);
    }
    void OnMapLoaded() {
        // Counted inside the handler, because cells may load or unload in later frames and the
        // state at this moment would be lost.
        loadedAtMapLoaded.push_back(static_cast<int>(std::count_if(
            watched.begin(), watched.end(), [](Cell c) { return MapManager::IsFragmentLoaded(c); })));
    }
};

// A fresh runtime with the game's own catalogue (its four streaming test templates among it) read by the
// asset manager, a small load latency so a pass really waits for its templates, and a recorder of the map's
// events.
class MapTest : public TestSupport::RuntimeTest {
protected:
    // At the 60 frames a second that the tests count with, 40 ms spans two to three frames.
    static constexpr int kLatencyMs = 40;
    // The test grid puts these on layers 0 to 3 in this order; the fragment tests use the block
    // and the lamp on layers of their own.
    static constexpr const char* kGround = "StreamTest/GroundTile";
    static constexpr const char* kBlock = "StreamTest/Block";
    static constexpr const char* kLamp = "StreamTest/Lamp";
    static constexpr const char* kBench = "StreamTest/Bench";

    void SetUp() override {
        RuntimeTest::SetUp();
        Keltra::AssetLoading::AssetManager::Init();
        // A failed ASSERT leaves SetUp, and gtest then skips the test body, so no test runs
        // without a catalogue.
        ASSERT_TRUE(runtime->RunUntil([] { return Engine::Assets::IsInitialized(); }, 30));
        Frames(2);
        // Set after the wait, so that it slows the templates a test loads and not the start-up
        // above.
        Engine::Assets::SetLatency(kLatencyMs);
        // The name arrives as a view, so a string of its own is stored. The lambda holds this
        // fixture's address and therefore has to be removed in TearDown.
        observer = Keltra::Events::EventSystem::AddRaiseObserver(
            [this](std::string_view name) { raised.emplace_back(name); });
        recorder = Engine::GameObject::Create("Recorder")->AddComponent<MapEventRecorder>();
    }
    void TearDown() override {
        // Removed before the runtime goes, so events raised during the shutdown do not reach the
        // list.
        Keltra::Events::EventSystem::RemoveRaiseObserver(observer);
        RuntimeTest::TearDown();
    }

    // A cell's y runs along world z. With cells 100 wide, cell (2, -1) has its centre at (200, 0,
    // -100).
    static Engine::Vector3 CentreOf(Cell cell) {
        return {cell.x * MapManager::kCellSize, 0.0f, cell.y * MapManager::kCellSize};
    }
    static MapFragment::MapElement Element(const char* prefab, Engine::Vector3 position,
                                           Engine::Vector3 euler = Engine::Vector3::zero(),
                                           Engine::Vector3 scale = Engine::Vector3::one()) {
        MapFragment::MapElement element;
        element.prefabPath = prefab;
        element.position = position;
        element.rotation = Engine::Quaternion::Euler(euler.x, euler.y, euler.z);
        element.scale = scale;
        return element;
    }
    // An inactive fragment (as authored) at the centre of `cell`, its layers set before it ever wakes up.
    MapFragment* AddFragment(Cell cell, std::vector<MapFragment::ElementLayer> layers = {},
                             bool active = false) {
        Engine::GameObject* go =
            Engine::GameObject::Create("Fragment_" + std::to_string(cell.x) + "_" + std::to_string(cell.y));
        go->transform()->SetPosition(CentreOf(cell));
        // Off before the component is added: on an active object it would wake up at once, with no
        // layers set.
        go->SetActive(false);
        auto* fragment = go->AddComponent<MapFragment>();
        fragment->elementLayers = std::move(layers);
        // An offset from the fragment's own position: the fragment of cell (2, -1) answers (244,
        // 0.5, -100).
        fragment->safeSpawnPosition = {44.0f, 0.5f, 0.0f};
        go->SetActive(active);
        // try_emplace keeps the first fragment of a cell, so a duplicate can be reached through
        // the return value alone.
        fragments.try_emplace(cell, fragment);
        return fragment;
    }
    // A fragment for each cell, with nothing to place.
    void AddFragments(std::initializer_list<Cell> cells) {
        for (Cell cell : cells) AddFragment(cell);
    }
    // The grid of the streaming test scene: cells -1..1, one element per layer 0 to 3.
    void AddTestGrid() {
        for (int x = -1; x <= 1; ++x)
            for (int y = -1; y <= 1; ++y) {
                // Elements are given in world coordinates, so the centre is added to each offset:
                // in cell (1, -1), centred at (100, 0, -100), the block stands at (125, 5, -70).
                const Engine::Vector3 c = CentreOf({x, y});
                AddFragment({x, y}, {{0, {Element(kGround, c)}},
                                     {1, {Element(kBlock, c + Engine::Vector3{25, 5, 30})}},
                                     {2, {Element(kLamp, c + Engine::Vector3{-20, 0, 25})}},
                                     {3, {Element(kBench, c + Engine::Vector3{10, 0, -30})}}});
            }
    }
    // The manager, created after the fragments as in a scene, with its fields set before it wakes up.
    static MapManager* AddManager(int radius, bool loadOnStart = false) {
        Engine::GameObject* go = Engine::GameObject::Create("MapManager");
        go->SetActive(false);
        auto* manager = go->AddComponent<MapManager>();
        manager->fragmentLoadRadius = radius;
        manager->loadOnStart = loadOnStart;
        go->SetActive(true);
        return manager;
    }
    // May be called again in the same test: the new object then replaces the one tracked before.
    // The position is set ahead of the event, so the object is not first seen at the origin.
    static Engine::GameObject* Track(Engine::Vector3 position, const std::string& name = "Tracked") {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        Keltra::Events::EventSystem::CallEvent(GameEvent::MapLoad_TrackGameObject,
                                               TrackedGameObjectEventArgs(go));
        return go;
    }
    // Needs a manager that is already awake, as this is just an event and something has to be
    // listening.
    static void StartStreaming() { Keltra::Events::EventSystem::CallEvent(GameEvent::LoadGameMap); }

    // The first fragment made for the cell (GameObject::Find sees active objects only).
    MapFragment* FragmentAt(Cell cell) const {
        auto it = fragments.find(cell);
        // Null for a cell that got no fragment and, through the handle, for a fragment that has
        // been destroyed.
        return it == fragments.end() ? nullptr : it->second.Get();
    }
    int TargetOf(Cell cell) const {
        MapFragment* fragment = FragmentAt(cell);
        // -2 says there is no fragment, as distinct from -1, the target of a fragment that is out
        // of range.
        return fragment ? fragment->currentTargetLayer() : -2;
    }
    int Count(std::string_view name) const {
        return static_cast<int>(std::count(raised.begin(), raised.end(), name));
    }
    // Runs frames until `name` has been raised `times` times; false after `limit` frames.
    bool RunUntilRaised(std::string_view name, int times = 1, int limit = 300) {
        // The count covers the whole test, so waiting for a further event means passing one more
        // than were raised so far. If the count is already reached, no frame runs.
        for (int i = 0; i < limit && Count(name) < times; ++i) Frames(1);
        return Count(name) >= times;
    }
    // Placed elements become children of their fragment, so this is the number of instances it
    // holds, active or not.
    static int Children(const MapFragment* fragment) {
        return static_cast<int>(fragment->transform()->childCount());
    }

    // Handles, not pointers, because tests destroy fragments that are still listed here.
    std::map<Cell, Engine::Handle<MapFragment>, MapCellLess> fragments;
    std::vector<std::string> raised;
    MapEventRecorder* recorder = nullptr;
    int observer = 0;
};

}  // namespace MapTests
