/*
 * Streams the objects of one map cell in and out. A layer change arrives through the shared
 * LayerState, possibly from a worker thread, and is queued to the main thread as an activation of
 * the fragment's object. Enabling starts LoadingRoutine, which keeps comparing each element with
 * the target layer, spawning or releasing instances and reporting finished changes to MapManager.
 * Each spawned element holds one template reference, taken in Spawn and given back in
 * ReleaseInstance, and the two must stay in balance.
 */
#include "world/map/MapFragment.h"

#include <exception>
#include <utility>

#include "engine/assets/AssetTypes.h"
#include "engine/core/FrameProfiler.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "framework/assetloading/AssetManager.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "world/map/MapManager.h"

TOLVARAN_COMPONENT(MapFragment, "MapFragment");

using Keltra::AssetLoading::AssetManager;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::MainThreads::MainThreadQueue;

namespace {

const Keltra::Logs::Log fragmentLog("MapFragment");

// One record for every fragment event; its value is overwritten before each raise.
EventArgs<Engine::Vector2Int> cachedFragmentArgs{Engine::Vector2Int::zero()};

}  // namespace

// Only the placement is registered; `spawnedObjectRef` and `holdsTemplate` belong to the running
// instance and are left out.
void MapFragment::MapElement::Reflect(Engine::Reflector<MapElement>& r) {
    r.Field("prefabPath", &MapElement::prefabPath)
        .Field("position", &MapElement::position)
        .Field("rotation", &MapElement::rotation)
        .Field("scale", &MapElement::scale);
}

void MapFragment::ElementLayer::Reflect(Engine::Reflector<ElementLayer>& r) {
    r.Field("detailLayer", &ElementLayer::detailLayer).Field("elements", &ElementLayer::elements);
}

void MapFragment::Reflect(Engine::Reflector<MapFragment>& r) {
    r.Field("elementLayers", &MapFragment::elementLayers)
        .Field("safeSpawnPosition", &MapFragment::safeSpawnPosition);
}

// The state is made here rather than in Awake, so layerState() is usable on a fragment whose
// object has never been active.
MapFragment::MapFragment() : state_(std::make_shared<LayerState>()) {
    state_->fragment = this;
}

MapFragment::~MapFragment() {
    // A fragment that never woke up gets no OnDestroy.
    state_->objectDestroyed = true;
}

std::string MapFragment::ContentAddress(const std::string& prefabPath) {
    return kContentAddressPrefix + prefabPath + kContentAddressSuffix;
}

bool MapFragment::UpdateLoadedLayers(int layer) {
    return UpdateLoadedLayers(state_, layer);
}

bool MapFragment::UpdateLoadedLayers(const std::shared_ptr<LayerState>& state, int layer) {
    if (state->objectDestroyed || state->failed) return false;
    // The exchange stores and compares in one step, so of two threads setting the same new layer
    // only one goes on. A new fragment starts at -1, so a first call with -1 returns false.
    if (state->currentTargetLayer.exchange(layer) == layer) return false;
    state->updatingLayer = true;
    // Captures the handle, not the fragment, which may be gone by the time the queue runs this.
    MainThreadQueue::Enqueue([fragment = state->fragment, active = layer != -1] {
        if (MapFragment* f = fragment.Get()) f->gameObject()->SetActive(active);
    });
    return true;
}

Engine::Vector3 MapFragment::GetSafeSpawnPosition() const {
    return transform()->position() + safeSpawnPosition;
}

void MapFragment::Awake() {
    owningMapFragment = MapManager::PositionToMapFragment(transform()->position());
}

void MapFragment::OnEnable() {
    // Makes a routine from an earlier enabling fail IsCurrent, so that two never work on the same
    // elements.
    ++generation_;
    MainThreadQueue* host = MainThreadQueue::Instance();
    routineHost_ = host;
    routine_ = host->StartRoutine(LoadingRoutine(this, generation_));
}

void MapFragment::OnDisable() {
    RaiseCellEvent(GameEvent::FragmentUnloading, owningMapFragment);
    Disabled.Invoke();
}

void MapFragment::OnDestroy() {
    // Set first, so that IsCurrent and UpdateLoadedLayers refuse from here on, before the
    // instances are released.
    state_->objectDestroyed = true;
    if (MainThreadQueue* host = routineHost_.Get()) host->StopRoutine(routine_);
    // The instances go with the fragment's object; when only the component goes they go too, so no
    // reference is left without its instance.
    for (ElementLayer& layer : elementLayers)
        for (MapElement& element : layer.elements) ReleaseInstance(element);
}

void MapFragment::RaiseCellEvent(const char* name, Engine::Vector2Int cell) {
    cachedFragmentArgs.value = cell;
    EventSystem::CallEvent(name, cachedFragmentArgs);
}

// A pass may be suspended at any co_await while the fragment is destroyed or restarted. After each
// wait the pointer must be fetched from the handle again and the generation checked before the
// fragment is touched.
Engine::Routine MapFragment::LoadingRoutine(Engine::Handle<MapFragment> handle, int generation) {
    MapFragment* fragment = handle.Get();
    if (!fragment) co_return;
    fragment->Enabled.Invoke();
    RaiseCellEvent(GameEvent::FragmentLoading, fragment->owningMapFragment);
    while (true) {
        co_await Engine::WaitForSecondsRealtime(kPassInterval);
        fragment = handle.Get();
        // Turned off (and not on again) while waiting: the cell's report is left as it was.
        if (!fragment || !fragment->IsCurrent(generation) || !fragment->isActiveAndEnabled()) co_return;

        for (size_t l = 0; l < fragment->elementLayers.size(); ++l) {
            // With target 1, layers 0 and 1 are shown and layer 2 is released; with -1 none is
            // shown. The target is read once per layer, so a change during a pass applies from the
            // next layer on.
            const bool shown = fragment->currentTargetLayer() >= fragment->elementLayers[l].detailLayer;
            for (size_t e = 0; e < fragment->elementLayers[l].elements.size(); ++e) {
                ElementStep step = fragment->VisitElement(fragment->elementLayers[l].elements[e], shown);
                if (step == ElementStep::Load) {
                    // One template at a time: the pass waits for each load it needs.
                    co_await AssetManager::LoadAssetTask(
                        ContentAddress(fragment->elementLayers[l].elements[e].prefabPath));
                    fragment = handle.Get();
                    // A newer routine owns the fragment now and reports the pending change itself.
                    if (!fragment || !fragment->IsCurrent(generation)) co_return;
                    // `shown` was decided before the wait. An element whose layer was dropped
                    // meanwhile is still placed here, and a later pass that finds it hidden
                    // releases it.
                    step = fragment->Spawn(fragment->elementLayers[l].elements[e]) ? ElementStep::Next
                                                                                   : ElementStep::Failed;
                }
                if (step == ElementStep::Failed) {
                    fragment->Fail("could not place '" + fragment->elementLayers[l].elements[e].prefabPath +
                                   "'");
                    co_return;
                }
            }
        }

        const Engine::Vector2Int cell = MapManager::PositionToMapFragment(fragment->transform()->position());
        // Reads and clears the flag in one step, so a change flagged by another thread just
        // afterwards is kept for the next pass.
        if (fragment->state_->updatingLayer.exchange(false)) MapManager::FragmentLoadedCompletely(cell);
        // Reached when the fragment was turned off during the pass, for example while a template
        // was loading.
        if (!fragment->isActiveAndEnabled()) {
            MapManager::FragmentUnloadedCompletely(cell);
            co_return;
        }
    }
}

// Brings one element in line with `shown` without waiting. Load means the caller must await the
// template and then call Spawn itself; Failed ends the routine for good.
MapFragment::ElementStep MapFragment::VisitElement(MapElement& element, bool shown) {
    if (element.spawnedObjectRef) {
        if (!shown) ReleaseInstance(element);
        return ElementStep::Next;
    }
    // Destroyed by someone else: its reference is given back before the element is placed again.
    ReleaseInstance(element);
    if (!shown) return ElementStep::Next;
    const std::string key = ContentAddress(element.prefabPath);
    // An element whose asset does not exist is skipped, not treated as a failure, and is tried
    // again on each pass.
    if (!AssetManager::AssetExists(key, Engine::AssetTypes::GameObject)) return ElementStep::Next;
    if (!AssetManager::IsAssetLoaded(key)) return ElementStep::Load;
    return Spawn(element) ? ElementStep::Next : ElementStep::Failed;
}

// On success the template reference passes to the element through `holdsTemplate`. If there is no
// template or instance, or an exception is thrown, a reference already taken is given back below
// and false is returned.
bool MapFragment::Spawn(MapElement& element) {
    TOLVARAN_PROFILE_SCOPE("streaming.instantiate");
    const std::string key = ContentAddress(element.prefabPath);
    bool taken = false;
    try {
        std::shared_ptr<Engine::Template> tpl;
        taken = AssetManager::GetAsset(key, tpl);
        if (tpl) {
            if (Engine::GameObject* instance =
                    Engine::Instantiate(*tpl, element.position, element.rotation, transform())) {
                instance->transform()->SetLocalScale(element.scale);
                element.spawnedObjectRef = instance;
                element.holdsTemplate = true;
                return true;
            }
        }
    } catch (const std::exception& e) {
        fragmentLog.Exception(e, "LoadingRoutine");
    }
    if (taken) AssetManager::AssetUnloaded(key);
    return false;
}

// May be called on an element that was never spawned or is already released: `holdsTemplate` lets
// the reference be given back once only, even when the instance was destroyed elsewhere.
void MapFragment::ReleaseInstance(MapElement& element) {
    TOLVARAN_PROFILE_SCOPE("streaming.release");
    if (Engine::GameObject* instance = element.spawnedObjectRef.Get()) Engine::Object::Destroy(instance);
    element.spawnedObjectRef.Reset();
    if (!element.holdsTemplate) return;
    element.holdsTemplate = false;
    AssetManager::AssetUnloaded(ContentAddress(element.prefabPath));
}

void MapFragment::Fail(const std::string& why) {
    fragmentLog.Error(why + "; the fragment stays off", "LoadingRoutine");
    // Set before the manager is told, so that a new layer it might request in response is refused.
    state_->failed = true;
    state_->updatingLayer = false;
    SetEnabled(false);
    MapManager::FragmentFailed(MapManager::PositionToMapFragment(transform()->position()));
}
