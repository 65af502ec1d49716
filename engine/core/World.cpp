/*
 * Owns the game objects and drives the lifecycle callbacks of their components. Activation runs
 * through EnableTree and CallEnable, which queue a component for its first Start and for the
 * update lists; RunStarts and RunUpdates drain those queues, and a component gets no update call
 * while its Start is pending. Destroy only queues an object, and ProcessDestroys later tears it
 * down and frees it. Callbacks may destroy or deactivate other objects, so passes keep handles or
 * ids to recheck what is still alive.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {

namespace {
World* currentWorld = nullptr;
std::thread::id mainThread;

// Logs an exception from a callback and returns normally, so one failing component does not end
// the pass that called it.
template <class F>
void Guarded(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        EngineLog::Error(std::string("Exception in ") + c->TypeName() + "::" + what + " on '" + c->name() +
                         "': " + e.what());
    } catch (...) {
        EngineLog::Error(std::string("Exception in ") + c->TypeName() + "::" + what);
    }
}
}  // namespace

// The constructing thread becomes the main thread that Current() checks against. The persistent
// scene is the first one created, so it gets handle 1.
World::World() {
    currentWorld = this;
    mainThread = std::this_thread::get_id();
    dontDestroyScene = CreateScene("DontDestroyOnLoad", -1, "");
    dontDestroyScene->isLoaded = true;
}

World::~World() {
    // Runs while currentWorld still points here, so OnDestroy callbacks can still reach this world
    // through Current().
    DestroyEverything();
    routines.StopAll();
    if (currentWorld == this) currentWorld = nullptr;
}

World& World::Current() {
    if (!currentWorld) throw std::logic_error("no engine runtime is running");
#ifndef TOLVARAN_RELEASE
    // Objects, scenes and routines belong to the main thread; workers hand work over through a queue.
    if (std::this_thread::get_id() != mainThread) {
        std::fputs("Engine object call from a worker thread\n", stderr);
        std::abort();
    }
#endif
    return *currentWorld;
}

// The scene lives on the heap, so the returned pointer stays valid when the vector grows, until
// RemoveScene. Callers set isLoaded and activeScene themselves.
Scene* World::CreateScene(const std::string& name, int buildIndex, const std::string& path) {
    auto s = std::make_unique<Scene>();
    s->name = name;
    s->buildIndex = buildIndex;
    s->path = path;
    s->handle = nextSceneHandle_++;
    scenes.push_back(std::move(s));
    return scenes.back().get();
}

// Frees the scene but not its objects, which hold a raw scene_ pointer to it; call
// DestroySceneObjects first.
void World::RemoveScene(Scene* s) {
    if (activeScene == s) activeScene = nullptr;
    scenes.erase(std::remove_if(scenes.begin(), scenes.end(), [s](auto& p) { return p.get() == s; }),
                 scenes.end());
}

// Builds an object with only a Transform and runs no callbacks. The transform must be the first
// component, because FreeGameObject relies on that to free it last.
GameObject* World::CreateObject(const std::string& name, Scene* scene, Transform* parent) {
    std::unique_ptr<GameObject> go(new GameObject());
    GameObject* raw = go.get();
    raw->name = name;
    auto t = std::make_unique<Transform>();
    t->gameObject_ = raw;
    // Set up front so that EnableTree does not call Awake on the transform.
    t->awoken_ = true;
    raw->transform_ = t.get();
    raw->components_.push_back(std::move(t));
    raw->storeIndex_ = objects_.size();
    objects_.push_back(std::move(go));
    if (parent) {
        // A child takes its parent's scene and the scene argument is ignored. It stays out of
        // roots_, which lists only objects without a parent.
        raw->scene_ = parent->gameObject()->scene_;
        raw->transform_->parent_ = parent;
        parent->children_.push_back(raw->transform_);
    } else {
        if (!scene) scene = activeScene;
        if (!scene) {
            scene = CreateScene("Untitled", -1, "");
            scene->isLoaded = true;
            activeScene = scene;
        }
        raw->scene_ = scene;
        scene->roots_.push_back(raw);
    }
    return raw;
}

// When it returns early, awoken_ stays false and EnableTree calls Awake once the object becomes
// active.
void World::RegisterComponent(Component* c, bool runLifecycle) {
    if (!runLifecycle) return;
    GameObject* go = c->gameObject();
    if (!go->activeInHierarchy()) return;
    // Taken before Awake, since c may be freed by it; the check afterwards must test the id before
    // it touches c.
    ObjectId id = c->Id();
    c->awoken_ = true;
    Guarded(c, "Awake", [&] { c->Awake(); });
    if (Object::IsAlive(id) && !c->IsDestroyPending() && c->IsEnabledSelf() && go->activeInHierarchy())
        CallEnable(c);
}

void World::ActivateTree(GameObject* root) {
    if (root->activeInHierarchy()) EnableTree(root);
}

// Goes parent first, and each component gets Awake and then OnEnable before the next one is
// handled. The handles are a snapshot, because callbacks may add or remove components while the
// loop runs.
void World::EnableTree(GameObject* go) {
    ObjectId goId = go->Id();
    std::vector<Handle<Component>> comps;
    comps.reserve(go->components_.size());
    for (auto& c : go->components_) comps.emplace_back(c.get());
    for (auto& h : comps) {
        Component* c = h.Get();
        if (!c || !go->activeInHierarchy()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            Guarded(c, "Awake", [&] { c->Awake(); });
        }
        c = h.Get();
        // enableCalled_ is checked again because Awake may have enabled the component itself, for
        // example by switching it off and on through SetEnabled; OnEnable would otherwise run
        // twice.
        if (c && c->IsEnabledSelf() && !c->enableCalled_ && go->activeInHierarchy()) CallEnable(c);
    }
    if (!Object::IsAlive(goId)) return;
    // Collected after the object's own callbacks, so children created in Awake are included. Each
    // child is checked again, as a sibling's callback may have destroyed or deactivated it.
    std::vector<Handle<GameObject>> children;
    for (Transform* t : go->transform_->children_) children.emplace_back(t->gameObject());
    for (auto& h : children)
        if (GameObject* child = h.Get(); child && child->activeSelf_ && child->activeInHierarchy())
            EnableTree(child);
}

// Children with activeSelf_ off are skipped, as they were disabled when they were switched off.
// Deactivation also stops routines, even on disabled behaviours, whereas SetEnabled(false) leaves
// them running.
void World::DisableTree(GameObject* go, bool deactivating) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        CallDisable(c, deactivating);
        if (deactivating)
            if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllRoutines();
    }
    for (size_t i = 0; i < go->transform_->children_.size(); ++i) {
        GameObject* child = go->transform_->children_[i]->gameObject();
        if (child->activeSelf_) DisableTree(child, deactivating);
    }
}

// All bookkeeping comes before OnEnable, so a component that disables itself there is properly
// undone by CallDisable. startPending_ keeps it to one entry in pendingStarts_, even if it is
// toggled several times before RunStarts.
void World::CallEnable(Component* c) {
    c->enableCalled_ = true;
    AddToLists(c);
    if (!c->started_ && !c->startPending_) {
        c->startPending_ = true;
        pendingStarts_.emplace_back(c);
    }
    Guarded(c, "OnEnable", [&] { c->OnEnable(); });
}

void World::CallDisable(Component* c, bool deactivating) {
    if (!c->enableCalled_) return;
    // Cleared before the callback, so OnDisable runs once per OnEnable even if it deactivates its
    // own object.
    c->enableCalled_ = false;
    RemoveFromLists(c);
    Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

void World::SetActive(GameObject* go, bool active) {
    if (go->activeSelf_ == active) return;
    // Must be read before the flag flips. Under an inactive parent the state is false before and
    // after, so no callback runs.
    bool was = go->activeInHierarchy();
    go->activeSelf_ = active;
    OnHierarchyActivationChanged(go, was);
}

void World::OnHierarchyActivationChanged(GameObject* go, bool wasActive) {
    bool now = go->activeInHierarchy();
    if (wasActive && !now)
        DisableTree(go, true);
    else if (!wasActive && now)
        EnableTree(go);
}

void World::SetEnabled(Behaviour* b, bool enabled) {
    if (b->enabled_ == enabled) return;
    b->enabled_ = enabled;
    // Here only the flag changes; EnableTree checks the enabled state when the object becomes
    // active.
    if (!b->gameObject() || !b->gameObject()->activeInHierarchy() || !b->awoken_) return;
    if (enabled)
        CallEnable(b);
    else
        CallDisable(b, false);
}

// listIndex_ is -1 when unlisted, -2 while waiting in pendingAdds_, and otherwise the slot in
// lists_. The execution order is read once here, so a later change counts only after the component
// is listed again.
void World::AddToLists(Component* c) {
    const bool skip[3] = {c->noUpdate_, c->noFixedUpdate_, c->noLateUpdate_};
    int order = c->ExecutionOrder();
    for (int i = 0; i < 3; ++i) {
        if (skip[i] || c->listIndex_[i] != -1) continue;
        pendingAdds_[i].push_back({c, order, ++listSeq_});
        c->listIndex_[i] = -2;
    }
}

void World::RemoveFromLists(Component* c) {
    for (int i = 0; i < 3; ++i) {
        int idx = c->listIndex_[i];
        if (idx >= 0) {
            // The slot is emptied, not erased, because RunUpdates may be walking this list and
            // other components store their slot numbers. The next pass compacts it.
            lists_[i][idx].c = nullptr;
            listDirty_[i] = true;
        } else if (idx == -2) {
            auto& p = pendingAdds_[i];
            p.erase(std::remove_if(p.begin(), p.end(), [c](const ListEntry& e) { return e.c == c; }),
                    p.end());
        }
        c->listIndex_[i] = -1;
    }
}

// Loops until the queue is empty, so components enabled by a Start get their own Start in the same
// call. One that was disabled meanwhile is skipped, and CallEnable queues it again later.
void World::RunStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Handle<Component>> batch;
        batch.swap(pendingStarts_);
        for (auto& h : batch) {
            Component* c = h.Get();
            if (!c || !c->startPending_) continue;
            c->startPending_ = false;
            if (c->started_ || !c->enableCalled_) continue;
            c->started_ = true;
            Guarded(c, "Start", [&] { c->Start(); });
        }
    }
}

void World::RunUpdates(int list) {
    auto& v = lists_[list];
    if (listDirty_[list] || !pendingAdds_[list].empty()) {
        if (listDirty_[list])
            v.erase(std::remove_if(v.begin(), v.end(), [](const ListEntry& e) { return e.c == nullptr; }),
                    v.end());
        // Compacting keeps the order, so sorting is needed only when entries were added.
        bool wasSorted = pendingAdds_[list].empty();
        v.insert(v.end(), pendingAdds_[list].begin(), pendingAdds_[list].end());
        pendingAdds_[list].clear();
        if (!wasSorted)
            std::sort(v.begin(), v.end(), [](const ListEntry& a, const ListEntry& b) {
                // With (order, seq) entries (0,5), (-10,7) and (0,2) the result is (-10,7), (0,2),
                // (0,5). The unique seq makes ties follow the order of listing.
                return a.order != b.order ? a.order < b.order : a.seq < b.seq;
            });
        // Entries have moved, so each slot number is rewritten; this also turns -2 into a real
        // slot. No entry is null here, because emptying a slot also marks the list dirty.
        for (size_t i = 0; i < v.size(); ++i) v[i].c->listIndex_[list] = static_cast<int>(i);
        listDirty_[list] = false;
    }
    // Additions go to pendingAdds_, so the list cannot grow during the pass; a component enabled
    // now is first called in the next one.
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = v[i].c;
        if (!c || c->startPending_) continue;
        try {
            if (list == 0)
                c->Update();
            else if (list == 1)
                c->FixedUpdate();
            else
                c->LateUpdate();
        } catch (const std::exception& e) {
            // The component may have been freed during its own call, so the message must not read
            // anything from it.
            EngineLog::Error(std::string("Exception in ") +
                             (list == 0   ? "Update"
                              : list == 1 ? "FixedUpdate"
                                          : "LateUpdate") +
                             ": " + e.what());
        }
        if (v[i].c != c) continue;  // removed (or freed) during its own call
        // Read after the call, so a component whose flag was set during it leaves the list here.
        bool unused = list == 0 ? c->noUpdate_ : list == 1 ? c->noFixedUpdate_ : c->noLateUpdate_;
        if (unused) {
            v[i].c = nullptr;
            c->listIndex_[list] = -1;
            listDirty_[list] = true;
        }
    }
}

void World::Destroy(Object* o, float delay) {
    if (delay > 0) {
        // With time 12 and delay 1.5 it falls due at 13.5. destroyPending_ stays false until then,
        // so an earlier Destroy still works.
        delayedDestroys_.push_back({time.time + delay, o, o->Id()});
        return;
    }
    if (o->destroyPending_) return;
    if (dynamic_cast<Transform*>(o)) {
        EngineLog::Warning("Destroying a Transform is not allowed; destroy its GameObject instead");
        return;
    }
    o->destroyPending_ = true;
    destroyQueue_.push_back(o->Id());
    destroyQueuePtr_.push_back(o);
}

// Entries whose object has died are dropped. Due ones only move to the destroy queue and are freed
// by ProcessDestroys.
void World::ProcessDelayedDestroys() {
    if (delayedDestroys_.empty()) return;
    std::vector<Delayed> keep;
    auto list = delayedDestroys_;
    delayedDestroys_.clear();
    for (auto& d : list) {
        if (!Object::IsAlive(d.id)) continue;
        if (d.at <= time.time)
            Destroy(d.object, 0);
        else
            keep.push_back(d);
    }
    keep.insert(keep.end(), delayedDestroys_.begin(), delayedDestroys_.end());
    delayedDestroys_.swap(keep);
}

// Repeats because OnDestroy may queue more. Ids and pointers are parallel, and the id is tested
// first, since destroying a parent may already have freed a child later in the batch.
void World::ProcessDestroys() {
    while (!destroyQueue_.empty()) {
        std::vector<ObjectId> ids;
        std::vector<Object*> ptrs;
        ids.swap(destroyQueue_);
        ptrs.swap(destroyQueuePtr_);
        for (size_t i = 0; i < ids.size(); ++i)
            if (Object::IsAlive(ids[i])) DestroyImmediate(ptrs[i]);
    }
}

void World::DestroyImmediate(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
}

// Lists parents before their children; DestroyGameObjectNow walks the result backwards to free
// children first.
void World::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* t : go->transform_->children_) CollectSubtree(t->gameObject(), out);
}

// Disables the whole tree and runs OnDestroy while its memory is intact, and only then unlinks and
// frees. Ids are rechecked because a callback may destroy part of the tree itself.
void World::DestroyGameObjectNow(GameObject* go) {
    std::vector<GameObject*> tree;
    CollectSubtree(go, tree);
    std::vector<ObjectId> ids;
    for (GameObject* g : tree) {
        g->destroyPending_ = true;
        ids.push_back(g->Id());
    }
    if (go->activeInHierarchy()) DisableTree(go, true);
    // Also covers inactive objects, which DisableTree does not visit.
    for (GameObject* g : tree)
        for (auto& c : g->components_) {
            c->destroyPending_ = true;
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->StopAllRoutines();
        }
    for (size_t i = 0; i < tree.size(); ++i) {
        if (!Object::IsAlive(ids[i])) continue;
        GameObject* g = tree[i];
        for (size_t k = 0; k < g->components_.size(); ++k) {
            Component* c = g->components_[k].get();
            // A component that never had Awake gets no OnDestroy.
            if (c->awoken_ && !dynamic_cast<Transform*>(c)) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    if (!Object::IsAlive(ids[0])) return;
    // Unlink the root, then free children before parents.
    if (Transform* p = go->transform_->parent_) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), go->transform_), ch.end());
        go->transform_->parent_ = nullptr;
    } else if (go->scene_) {
        auto& r = go->scene_->roots_;
        r.erase(std::remove(r.begin(), r.end(), go), r.end());
    }
    for (size_t i = tree.size(); i-- > 0;)
        if (Object::IsAlive(ids[i])) FreeGameObject(tree[i]);
}

void World::FreeGameObject(GameObject* go) {
    for (auto& c : go->components_) RemoveFromLists(c.get());
    size_t idx = go->storeIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
    // Fills the gap with the last object: freeing index 1 of 5 moves the object at 4 to 1 and
    // updates its storeIndex_. The store is consistent again before any component destructor runs.
    if (idx + 1 != objects_.size()) {
        objects_[idx] = std::move(objects_.back());
        objects_[idx]->storeIndex_ = idx;
    }
    objects_.pop_back();
    // May still point to children that DestroyGameObjectNow has just freed.
    go->transform_->children_.clear();
    // Components go in reverse order; the transform (first) last.
    while (!go->components_.empty()) go->components_.pop_back();
}

void World::DestroyComponentNow(Component* c) {
    if (dynamic_cast<Transform*>(c)) return;
    GameObject* go = c->gameObject();
    ObjectId id = c->Id();
    c->destroyPending_ = true;
    CallDisable(c, false);
    if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllRoutines();
    if (Object::IsAlive(id) && c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    if (!Object::IsAlive(id)) return;
    RemoveFromLists(c);
    auto& v = go->components_;
    auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
    if (it != v.end()) {
        // Held until the end of the block, so the destructor runs after the vector has been
        // updated.
        std::unique_ptr<Component> owned = std::move(*it);
        v.erase(it);
    }
}

void World::MoveToScene(GameObject* go, Scene* scene) {
    if (go->scene_ == scene) return;
    if (!go->transform_->parent_ && go->scene_) {
        auto& r = go->scene_->roots_;
        r.erase(std::remove(r.begin(), r.end(), go), r.end());
        scene->roots_.push_back(go);
    }
    // Every object stores its own scene_, so the whole subtree has to be updated.
    std::vector<GameObject*> tree;
    CollectSubtree(go, tree);
    for (GameObject* g : tree) g->scene_ = scene;
}

void World::DontDestroyOnLoad(GameObject* go) {
    // Moves the entire hierarchy, since a child would otherwise be destroyed along with a root
    // left in its old scene.
    GameObject* root = go->transform_->root()->gameObject();
    MoveToScene(root, dontDestroyScene);
}

void World::DestroySceneObjects(Scene* scene) {
    while (!scene->roots_.empty()) DestroyGameObjectNow(scene->roots_.back());
}

// Makes several passes because OnDestroy may create new objects. The scene pointers are copied
// first, as a callback that creates a scene can reallocate the vector; the last loop clears
// whatever remains.
void World::DestroyEverything() {
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<Scene*> all;
        for (auto& s : scenes) all.push_back(s.get());
        for (Scene* s : all) DestroySceneObjects(s);
        ProcessDestroys();
    }
    while (!objects_.empty()) DestroyGameObjectNow(objects_.back().get());
}

void World::BroadcastPause(bool paused) {
    // Snapshot of handles, because the callbacks may create or destroy objects and components.
    std::vector<Handle<Component>> all;
    ForEachObject([&](GameObject* g) {
        for (auto& c : g->components_) all.emplace_back(c.get());
    });
    for (auto& h : all)
        if (Component* c = h.Get(); c && c->isActiveAndEnabled())
            Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

void World::BroadcastFocus(bool f) {
    // Stored first, so callbacks that read it see the new state.
    focused = f;
    std::vector<Handle<Component>> all;
    ForEachObject([&](GameObject* g) {
        for (auto& c : g->components_) all.emplace_back(c.get());
    });
    for (auto& h : all)
        if (Component* c = h.Get(); c && c->isActiveAndEnabled())
            Guarded(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(f); });
}

void World::BroadcastQuit() {
    std::vector<Handle<Component>> all;
    ForEachObject([&](GameObject* g) {
        for (auto& c : g->components_) all.emplace_back(c.get());
    });
    // Tests awoken_ and not the active state, so disabled components that once had Awake are told
    // too.
    for (auto& h : all)
        if (Component* c = h.Get(); c && c->awoken_)
            Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

}  // namespace Engine
