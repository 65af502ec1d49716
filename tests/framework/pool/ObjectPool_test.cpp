/*
 * Tests the object pool with game objects as its elements. The fixture supplies the callbacks:
 * they switch an element on as it is handed out and off as it comes back, and count how many are
 * made and destroyed. The cases then follow elements through reuse, double return, destruction by
 * other code and the end of the pool itself.
 */
#include "framework/pool/ObjectPool.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/support/TestRuntime.h"

namespace {

using Engine::GameObject;
using Keltra::Pool::ObjectPool;

class ObjectPoolTest : public TestSupport::RuntimeTest {
protected:
    // The callbacks capture the fixture for its counters, so a pool must not outlive it; the tests
    // keep theirs in locals.
    std::unique_ptr<ObjectPool<GameObject>> MakePool(int capacity = 4, int maxSize = 100) {
        ObjectPool<GameObject>::Actions actions;
        actions.create = [this] {
            ++created;
            return GameObject::Create("Element");
        };
        actions.onGet = [](GameObject* go) { go->SetActive(true); };
        actions.onRelease = [](GameObject* go) { go->SetActive(false); };
        actions.onDestroy = [this](GameObject* go) {
            ++destroyed;
            Engine::Object::Destroy(go);
        };
        return std::make_unique<ObjectPool<GameObject>>(std::move(actions), true, capacity, maxSize);
    }
    int created = 0;
    int destroyed = 0;
};

TEST_F(ObjectPoolTest, TheCapacityReservesAndNothingIsMadeUntilAsked) {
    auto pool = MakePool(8);
    EXPECT_EQ(created, 0);
    GameObject* a = pool->Get();
    pool->Release(a);
    EXPECT_EQ(pool->Get(), a) << "an idle element comes back";
    EXPECT_EQ(created, 1);
    EXPECT_EQ(pool->CountAll(), 1);
    EXPECT_EQ(pool->CountActive(), 1);
}

TEST_F(ObjectPoolTest, ASecondReturnIsReportedAndHarmless) {
    auto pool = MakePool();
    GameObject* a = pool->Get();
    pool->Release(a);
    pool->Release(a);
    EXPECT_EQ(pool->CountInactive(), 1);
    EXPECT_EQ(pool->Get(), a);
    // With `a` in use again, nothing idle is left and a new element has to be made. Had the second
    // return been stored, `a` would come out twice.
    GameObject* b = pool->Get();
    EXPECT_NE(a, b) << "never handed to two users";
}

TEST_F(ObjectPoolTest, ElementsDestroyedByOthersAreDroppedNeverHandedOut) {
    auto pool = MakePool();
    GameObject* a = pool->Get();
    pool->Release(a);
    Engine::Handle<GameObject> gone = a;
    // Destroy takes effect later: the handle empties after the next frame, but the pool must
    // already refuse the element. Afterwards `a` serves only as an address to look up.
    Engine::Object::Destroy(a);
    EXPECT_NE(pool->Get(), a) << "pending destruction counts as gone";
    Frames(1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(pool->CountAll(), 1);
    EXPECT_FALSE(pool->Owns(a));
}

TEST_F(ObjectPoolTest, ClearDestroysOnlyIdleElementsAndTheMaximumSizeHolds) {
    // With room for one idle element, returning `a` fills the pool and returning `b` destroys it.
    // `c` is then `a` again and `d` is new, so ending the pool destroys `d` alone, the second of
    // the two.
    auto pool = MakePool(4, 1);
    GameObject* a = pool->Get();
    GameObject* b = pool->Get();
    pool->Release(a);
    pool->Release(b);
    EXPECT_EQ(destroyed, 1) << "past the maximum size";
    GameObject* c = pool->Get();
    GameObject* d = pool->Get();
    pool->Release(d);
    pool.reset();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(c->IsDestroyPending()) << "handed out, it stays with its user";
}

}  // namespace
