/*
 * Keeps the build list and the set of loaded scenes, both stored in the current World, and carries
 * out scene loads. A load request only queues an AsyncOperation; World::ProcessSceneLoads, called
 * by Runtime::Tick near the start of a frame, later builds the scene and completes the operation.
 * Unloading by name happens at once instead. The scene for objects that survive loads is hidden
 * from lookup, counting, activation and unloading here.
 */
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace Engine {

namespace {
World& W() {
    return World::Current();
}
}  // namespace

void SceneManager::SetBuildList(std::vector<SceneInfo> scenes) {
    W().buildList = std::move(scenes);
}
void SceneManager::AddToBuildList(SceneInfo scene) {
    W().buildList.push_back(std::move(scene));
}
int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(W().buildList.size());
}

const SceneInfo* SceneManager::GetBuildEntry(int index) {
    auto& b = W().buildList;
    // The pointer goes into the vector, so it holds only until the build list is next changed.
    return index >= 0 && index < static_cast<int>(b.size()) ? &b[index] : nullptr;
}

int SceneManager::GetBuildIndexByName(const std::string& name) {
    auto& b = W().buildList;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    int index = GetBuildIndexByName(name);
    if (index < 0) {
        EngineLog::Error("Scene '" + name + "' is not in the build list");
        // Awaiting a null operation is allowed: its wait predicate counts null as done.
        return nullptr;
    }
    return LoadSceneAsync(index, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    if (!GetBuildEntry(buildIndex)) {
        EngineLog::Error("Scene index " + std::to_string(buildIndex) + " is not in the build list");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    // Queues the index, not the entry. The build list is read again at activation, so the index
    // must still stand for the same scene then.
    W().pendingLoads.push_back({op, buildIndex, mode});
    return op;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    LoadSceneAsync(name, mode);
}
void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    LoadSceneAsync(buildIndex, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    World& w = W();
    Scene* s = GetSceneByName(name);
    // An unknown name or the persistent scene unloads nothing, yet the caller still gets a
    // finished operation.
    auto op = std::make_shared<AsyncOperation>();
    if (s && s != w.dontDestroyScene) {
        w.DestroySceneObjects(s);
        // Listeners run before RemoveScene, while the Scene pointer they receive is still in the
        // list.
        w.sceneUnloaded(s);
        w.RemoveScene(s);
    }
    op->progress = 1;
    op->isDone = true;
    return op;
}

Scene* SceneManager::GetActiveScene() {
    return W().activeScene;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->isLoaded || scene == W().dontDestroyScene) return false;
    W().activeScene = scene;
    return true;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : W().scenes)
        if (s->name == name && s.get() != W().dontDestroyScene) return s.get();
    return nullptr;
}

int SceneManager::sceneCount() {
    int n = 0;
    for (auto& s : W().scenes)
        if (s.get() != W().dontDestroyScene) ++n;
    return n;
}

Scene* SceneManager::GetSceneAt(int i) {
    for (auto& s : W().scenes) {
        if (s.get() == W().dontDestroyScene) continue;
        // Counts down over visible scenes only. For A, persistent, B and i = 1, A lowers i to 0,
        // the persistent scene is skipped and B is returned. A negative or too large i gives null.
        if (i-- == 0) return s.get();
    }
    return nullptr;
}

Signal<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() {
    return W().sceneLoaded;
}
Signal<Scene*>& SceneManager::sceneUnloaded() {
    return W().sceneUnloaded;
}
void SceneManager::SetContentLoader(ContentLoader loader) {
    W().contentLoader = std::move(loader);
}

// Loads run one at a time: a frame to "read" the scene (progress 0.9), then activation on a later frame once
// allowed. Activation of a single-mode load destroys every object not marked to survive loads first.
void World::ProcessSceneLoads() {
    if (pendingLoads.empty()) return;
    PendingLoad& load = pendingLoads.front();
    // A load queued during frame 10's update shows 0.9 at the start of frame 11 and activates at
    // the start of frame 12 at the earliest.
    if (load.framesWaited++ == 0) {
        load.op->progress = 0.9f;
        return;
    }
    // A held load stays at the front, so the loads queued behind it wait too.
    if (!load.op->allowSceneActivation) return;
    // Copied because the erase ends the reference, and callbacks below may queue further loads.
    PendingLoad current = load;
    pendingLoads.erase(pendingLoads.begin());
    const SceneInfo& info = buildList[current.buildIndex];

    if (current.mode == LoadSceneMode::Single) {
        // Collected first, since RemoveScene changes the list being walked.
        std::vector<Scene*> old;
        for (auto& s : scenes)
            if (s.get() != dontDestroyScene) old.push_back(s.get());
        for (Scene* s : old) DestroySceneObjects(s);
        // Processes the destroys now rather than at frame end, before unload listeners run and the
        // new scene is built.
        ProcessDestroys();
        for (Scene* s : old) {
            sceneUnloaded(s);
            RemoveScene(s);
        }
    }
    Scene* scene = CreateScene(info.name, current.buildIndex, info.path);
    Scene* previousActive = activeScene;
    // Active while it is being built, so content code that asks for the active scene gets this
    // one. An additive load hands the role back below, if a scene held it.
    activeScene = scene;
    bool ok = true;
    if (info.builder) {
        try {
            info.builder(*scene);
        } catch (const std::exception& e) {
            EngineLog::Error("Scene '" + info.name + "' failed to build: " + e.what());
        }
    } else if (contentLoader) {
        try {
            ok = contentLoader(info.path, *scene);
        } catch (const std::exception& e) {
            ok = false;
            EngineLog::Error("Scene '" + info.name + "' failed to load: " + e.what());
        }
    } else if (!info.path.empty()) {
        ok = false;
        EngineLog::Error("No content loader for scene '" + info.name + "'");
    }
    // A failed load still completes with whatever was built, so code waiting on the operation is
    // not left hanging.
    if (!ok) EngineLog::Error("Scene '" + info.name + "' loaded with errors");
    // Set before the signal, because SetActiveScene refuses a scene that is not loaded and a
    // listener may call it.
    scene->isLoaded = true;
    if (current.mode == LoadSceneMode::Additive && previousActive) activeScene = previousActive;
    current.op->progress = 1.0f;
    current.op->isDone = true;
    sceneLoaded(scene, current.mode);
    // Runs from a copy, so a callback may add to the list; what it adds is not called.
    auto callbacks = current.op->completed;
    for (auto& cb : callbacks) cb(*current.op);
}

}  // namespace Engine
