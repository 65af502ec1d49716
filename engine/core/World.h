#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace Engine {

class GameObject;
class Behaviour;

struct TimeState {
    double time = 0, unscaledTime = 0, fixedTime = 0, realtime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

// Keeps the suspended routines. Timed waits sit in heaps ordered by deadline, so a frame costs what is due.
class RoutineScheduler {
public:
    using H = std::coroutine_handle<Routine::promise_type>;
    ~RoutineScheduler();

    RoutineId Start(Behaviour* host, H handle, RoutineId parent = 0);
    void Stop(RoutineId id);
    bool IsRunning(RoutineId id) const { return records_.count(id) != 0; }
    void Suspend(H h, WaitKind kind, double seconds, std::function<bool()> predicate);
    // Resumes `id` now (first step or a satisfied wait).
    void Resume(RoutineId id);
    void OnFinished(H h);
    // co_await of a nested routine: returns false when the child finished in its first step.
    bool StartNested(H parent, H child);

    void RunNextFrame();
    void RunTimed(double gameTime, double realTime);
    void RunPredicates();
    void RunFixed();
    void RunEndOfFrame();
    void StopAll();
    size_t Count() const { return records_.size(); }

    RoutineId currentId = 0;

private:
    struct Record {
        H handle;
        ObjectId host;
        Behaviour* hostPtr = nullptr;
        RoutineId parent = 0;
        RoutineId child = 0;
        WaitKind kind = WaitKind::None;
        double deadline = 0;
        std::function<bool()> predicate;
        bool running = false;
        bool stopRequested = false;
        bool finished = false;
        uint64_t waitSeq = 0;
    };
    struct Timed {
        double deadline;
        uint64_t seq;
        RoutineId id;
        uint64_t waitSeq;
        bool operator>(const Timed& o) const {
            return deadline != o.deadline ? deadline > o.deadline : seq > o.seq;
        }
    };
    void Destroy(RoutineId id);
    void ResumeList(std::vector<std::pair<RoutineId, uint64_t>>& list, WaitKind kind);
    bool Valid(RoutineId id, uint64_t waitSeq, WaitKind kind);

    std::unordered_map<RoutineId, Record> records_;
    // Nodes of finished routines, reused by the next ones started.
    std::vector<std::unordered_map<RoutineId, Record>::node_type> spareRecords_;
    RoutineId nextId_ = 0;
    uint64_t seq_ = 0;
    std::vector<std::pair<RoutineId, uint64_t>> nextFrame_, fixed_, endOfFrame_, predicates_;
    // Reused by the passes, so a steady frame allocates nothing: the entries being resumed, the predicate
    // waits still waiting, and timed waits started during the pass that go back to the heap.
    std::vector<std::pair<RoutineId, uint64_t>> dueScratch_, keepScratch_;
    std::vector<Timed> laterScratch_;
    std::priority_queue<Timed, std::vector<Timed>, std::greater<>> gameTimed_, realTimed_;
};

// The object store and lifecycle bookkeeping of one runtime.
class World {
public:
    World();
    ~World();

    static World& Current();

    GameObject* CreateObject(const std::string& name, Scene* scene, Transform* parent);
    // Awake + OnEnable for a freshly built subtree (Instantiate and scene activation call it once per tree).
    void ActivateTree(GameObject* root);
    void RegisterComponent(Component* c, bool runLifecycle);

    void SetActive(GameObject* go, bool active);
    void OnHierarchyActivationChanged(GameObject* go, bool wasActive);
    void SetEnabled(Behaviour* b, bool enabled);

    void Destroy(Object* o, float delay);
    void DestroyImmediate(Object* o);
    void ProcessDestroys();
    void ProcessDelayedDestroys();
    void DontDestroyOnLoad(GameObject* go);
    // Destroys every object of a scene (single-mode loads and unloads).
    void DestroySceneObjects(Scene* scene);
    void DestroyEverything();

    void RunStarts();
    void RunUpdates(int list);  // 0 Update, 1 FixedUpdate, 2 LateUpdate
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);
    void BroadcastQuit();

    template <class F>
    void ForEachObject(F&& f) {
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]) f(objects_[i].get());
    }

    // Scenes
    Scene* CreateScene(const std::string& name, int buildIndex, const std::string& path);
    void RemoveScene(Scene* s);
    Scene* activeScene = nullptr;
    Scene* dontDestroyScene = nullptr;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<SceneInfo> buildList;
    SceneManager::ContentLoader contentLoader;
    Signal<Scene*, LoadSceneMode> sceneLoaded;
    Signal<Scene*> sceneUnloaded;
    struct PendingLoad {
        std::shared_ptr<AsyncOperation> op;
        int buildIndex;
        LoadSceneMode mode;
        int framesWaited = 0;
    };
    std::vector<PendingLoad> pendingLoads;
    void ProcessSceneLoads();

    TimeState time;
    RoutineScheduler routines;
    bool quitting = false;
    bool focused = true;
    int targetFrameRate = -1;

private:
    friend class GameObject;
    void MoveToScene(GameObject* go, Scene* scene);
    void DisableTree(GameObject* go, bool deactivating);
    void EnableTree(GameObject* go);
    void CallEnable(Component* c);
    void CallDisable(Component* c, bool deactivating);
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    void FreeGameObject(GameObject* go);
    void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);
    void DestroyComponentNow(Component* c);
    void DestroyGameObjectNow(GameObject* go);

    std::vector<std::unique_ptr<GameObject>> objects_;
    struct ListEntry {
        Component* c;
        int order;
        uint64_t seq;
    };
    std::vector<ListEntry> lists_[3];
    std::vector<ListEntry> pendingAdds_[3];
    bool listDirty_[3] = {false, false, false};
    uint64_t listSeq_ = 0;
    std::vector<Handle<Component>> pendingStarts_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<Object*> destroyQueuePtr_;
    struct Delayed {
        double at;
        Object* object;
        ObjectId id;
    };
    std::vector<Delayed> delayedDestroys_;
    int nextSceneHandle_ = 1;
    int iterating_[3] = {0, 0, 0};
};

}  // namespace Engine
