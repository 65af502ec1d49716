/*
 * Pins down when the engine calls a component's hooks, and what handles, queries, systems and
 * signals do when objects are created or destroyed around them. Recorder components write each
 * hook into one shared journal, and the tests compare positions in it or read its last entry.
 * Deferred destruction takes effect only after a frame is run, while the immediate form and
 * activation changes are checked with no frame between. The later tests create or destroy things
 * from inside a running callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

// Shared by all recorders and not tied to a test, so the fixture must empty it before each one.
std::vector<std::string> journal;

class Recorder : public Behaviour {
public:
    std::string id;
    // Awake runs inside AddComponent, before a test can set `id`: fall back to the object's name.
    std::string Id() const { return id.empty() ? name() : id; }
    void Awake() override { journal.push_back("Awake " + Id()); }
    void OnEnable() override { journal.push_back("OnEnable " + Id()); }
    void Start() override { journal.push_back("Start " + Id()); }
    void Update() override { ++updates; }
    void OnDisable() override { journal.push_back("OnDisable " + Id()); }
    void OnDestroy() override { journal.push_back("OnDestroy " + Id()); }
    int updates = 0;
};

template <int Order>
class Ordered : public Behaviour {
public:
    // Must be set before the first frame, since Update writes through it without a check.
    // AddComponent returns before any Update, which leaves time to do so.
    std::vector<int>* log = nullptr;
    int ExecutionOrder() const override { return Order; }
    void Update() override { log->push_back(Order); }
};

struct IDamageable {
    virtual ~IDamageable() = default;
    virtual int Health() const = 0;
};

class Unit : public Behaviour, public IDamageable {
public:
    int Health() const override { return 42; }
};

// Finds the first match only, so a hook that ran twice is reported at its earlier position. A
// missing entry gives -1, which is lower than any real position.
int IndexOf(const std::string& entry) {
    for (size_t i = 0; i < journal.size(); ++i)
        if (journal[i] == entry) return static_cast<int>(i);
    return -1;
}

class Lifecycle : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        // Emptied before the runtime starts, so entries written while an earlier test was running
        // or ending cannot be matched here.
        journal.clear();
        RuntimeTest::SetUp();
    }
};

}  // namespace

TEST_F(Lifecycle, EveryAwakeOfASceneRunsBeforeAnyStart) {
    // The function in the list builds the scene's objects when the scene is loaded. All three are
    // added in one go, so a Start that ran right after its own Awake would land before the Awake
    // of a later object.
    SceneManager::SetBuildList({{"Arena", "", [](Scene&) {
                                     for (int i = 0; i < 3; ++i) {
                                         GameObject::Create(std::to_string(i))->AddComponent<Recorder>();
                                     }
                                 }}});
    SceneManager::LoadScene("Arena");
    Frames(3);
    ASSERT_EQ(IndexOf("Start 0") >= 0, true);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(IndexOf("Awake " + std::to_string(i)), IndexOf("Start " + std::to_string(k)));
    EXPECT_LT(IndexOf("Awake 0"), IndexOf("OnEnable 0"));
}

TEST_F(Lifecycle, DestroyedObjectWorksUntilFrameEndThenHandleIsEmpty) {
    auto* go = GameObject::Create("victim");
    auto* r = go->AddComponent<Recorder>();
    r->id = "v";
    auto* child = GameObject::Create("child", go->transform());
    child->AddComponent<Recorder>()->id = "c";
    Handle<Recorder> h(r);
    Handle<GameObject> hc(child);
    // One frame gives the recorder exactly one Update, the count read through the handle after
    // Destroy.
    Frames(1);

    // Destroy only marks the object. Its hooks run and its handles empty at the end of the next
    // frame, and the child goes the same way without being named.
    Object::Destroy(go);
    EXPECT_TRUE(h);            // still there this frame
    EXPECT_EQ(h->updates, 1);  // and usable
    EXPECT_EQ(IndexOf("OnDestroy v"), -1);
    Frames(1);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);  // children go with their parent
    EXPECT_LT(IndexOf("OnDisable v"), IndexOf("OnDestroy v"));
    EXPECT_LT(IndexOf("OnDisable c"), IndexOf("OnDestroy c"));
}

TEST_F(Lifecycle, DestroyedComponentLeavesObjectAlive) {
    auto* go = GameObject::Create("holder");
    auto* r = go->AddComponent<Recorder>();
    Handle<Recorder> h(r);
    Handle<GameObject> hg(go);
    // Passing the component rather than its object limits the destruction to that component.
    Object::Destroy(r);
    Frames(1);
    EXPECT_FALSE(h);
    EXPECT_TRUE(hg);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoUpdateAndDeactivationCallsOnDisable) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    r->id = "a";
    Frames(2);
    EXPECT_EQ(r->updates, 2);
    r->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(r->updates, 2);
    // The behaviour is enabled again first, so that deactivating the object has an enabled
    // component to notify.
    r->SetEnabled(true);
    go->SetActive(false);
    // No frame runs between the call and this check, so OnDisable must happen inside SetActive
    // itself.
    EXPECT_EQ(journal.back(), "OnDisable a");
    Frames(2);
    EXPECT_EQ(r->updates, 2);
    go->SetActive(true);
    EXPECT_EQ(journal.back(), "OnEnable a");
    Frames(1);
    EXPECT_EQ(r->updates, 3);
    // Enabling and activating again repeat OnEnable, but Start stays a one-time call.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Start a"), 1);
}

TEST_F(Lifecycle, AwakeWaitsForTheObjectToBecomeActive) {
    auto* go = GameObject::Create("sleeper");
    go->SetActive(false);
    // Awake has not run on the inactive object yet, so the id is set in time and the later entry
    // reads "Awake s" instead of using the object's name.
    go->AddComponent<Recorder>()->id = "s";
    Frames(1);
    EXPECT_EQ(IndexOf("Awake s"), -1);
    go->SetActive(true);
    EXPECT_GE(IndexOf("Awake s"), 0);
}

TEST_F(Lifecycle, UpdateOrderFollowsExecutionOrderThenCreation) {
    std::vector<int> log;
    GameObject::Create("a")->AddComponent<Ordered<5>>()->log = &log;
    GameObject::Create("b")->AddComponent<Ordered<-10>>()->log = &log;
    GameObject::Create("c")->AddComponent<Ordered<0>>()->log = &log;
    GameObject::Create("d")->AddComponent<Ordered<-10>>()->log = &log;
    GameObject::Create("e")->AddComponent<Ordered<5>>()->log = &log;
    Frames(1);
    // Lower numbers update first, whatever the order of creation: 5, -10, 0, -10, 5 becomes -10,
    // -10, 0, 5, 5.
    EXPECT_EQ(log, (std::vector<int>{-10, -10, 0, 5, 5}));
}

TEST_F(Lifecycle, ComponentQueriesWorkForInterfaces) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid", root->transform());
    auto* leaf = GameObject::Create("leaf", mid->transform());
    auto* unit = mid->AddComponent<Unit>();
    // The interface is not a component type, so the query has to find it through the component's
    // real type. For the comparison the Unit pointer converts to its interface part, which may lie
    // at another address.
    EXPECT_EQ(leaf->GetComponentInParent<IDamageable>(), unit);
    EXPECT_EQ(root->GetComponentInChildren<IDamageable>(), unit);
    EXPECT_EQ(root->GetComponentsInChildren<IDamageable>().size(), 1u);
    // A plain GetComponent looks at the object itself and not at its children.
    EXPECT_EQ(root->GetComponent<IDamageable>(), nullptr);
    Handle<IDamageable> h(unit);
    EXPECT_EQ(h->Health(), 42);
    Object::Destroy(mid);
    Frames(1);
    // A handle held through the interface empties just like one held through the component type,
    // even though the interface knows nothing of object lifetime.
    EXPECT_FALSE(h);
    EXPECT_EQ(root->transform()->childCount(), 0);
}

TEST_F(Lifecycle, QuitNotifiesEveryAwokenComponentOnce) {
    struct Quitter : Behaviour {
        int* count;
        void OnApplicationQuit() override { ++*count; }
    };
    int count = 0;
    GameObject::Create("q")->AddComponent<Quitter>()->count = &count;
    runtime->NotifyQuit();
    // The second notice must change nothing, which the count of 1 confirms.
    runtime->NotifyQuit();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(Application::isQuitting());
}

namespace {
struct LateSystem : EngineSystem {
    int renders = 0;
    void OnRender() override { ++renders; }
};
struct SpawningSystem : EngineSystem {
    void OnFixedStep(float) override {
        // Runs while the runtime is in the middle of a hook, so a system joins during that walk.
        // Only the first call creates it; the repeats must find the same one.
        for (int i = 0; i < 8; ++i) Runtime::Current()->GetOrAddSystem<LateSystem>();
    }
};
}  // namespace

TEST_F(Lifecycle, ASystemCreatedInsideAHookJoinsSafely) {
    runtime->GetOrAddSystem<SpawningSystem>();
    Frames(3);
    ASSERT_NE(runtime->GetSystem<LateSystem>(), nullptr);
    // A frame adds about 0.0167 s and a fixed step needs 0.02 s, so the first step falls in the
    // second frame. The new system then renders in frames two and three.
    EXPECT_EQ(runtime->GetSystem<LateSystem>()->renders, 2);  // no fixed step in the first frame of 1/60 s
}

TEST_F(Lifecycle, ASignalWhoseOwnerIsDestroyedByItsCallbackStopsCleanly) {
    struct Owner : Behaviour {
        Signal<> fired;
    };
    struct Listener : Behaviour {
        int calls = 0;
        Owner* owner = nullptr;
        void Kill() {
            ++calls;
            // This destroys the signal too, as it is a member of the owner, while its Invoke is
            // still running.
            Object::DestroyImmediate(owner->gameObject());
        }
    };
    auto* owner = GameObject::Create("owner")->AddComponent<Owner>();
    auto* a = GameObject::Create("a")->AddComponent<Listener>();
    auto* b = GameObject::Create("b")->AddComponent<Listener>();
    a->owner = b->owner = owner;
    owner->fired.Connect(a, &Listener::Kill);
    owner->fired.Connect(b, &Listener::Kill);
    owner->fired.Invoke();
    EXPECT_EQ(a->calls, 1);
    // Listeners run in the order they were connected, so a's call removes the signal before b's
    // turn. From here on the owner pointer is dead, and only the listeners are read.
    EXPECT_EQ(b->calls, 0);
}

TEST_F(Lifecycle, AConnectionOfADestroyedObjectDoesNotSwallowOneAtTheSameAddress) {
    struct Counter : Behaviour {
        int hits = 0;
        void Hit() { ++hits; }
    };
    // The signal outlives every counter and is never told to disconnect, so connections of dead
    // objects are left for it to deal with.
    Signal<> signal;
    // Objects made one after another often reuse the freed memory of the one before.
    for (int i = 0; i < 8; ++i) {
        auto* counter = GameObject::Create("counter")->AddComponent<Counter>();
        signal.Connect(counter, &Counter::Hit);
        signal.Invoke();
        // Exactly one hit is expected. None would mean the new connection was taken for the dead
        // one at the same address, and two would mean the old connection reached the new object.
        EXPECT_EQ(counter->hits, 1) << "round " << i;
        // Immediate destruction frees the memory before the next round, which gives the next
        // counter the chance to land on the same address.
        Object::DestroyImmediate(counter->gameObject());
    }
}
