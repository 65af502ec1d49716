/*
 * Tests the named pools of object copies kept by PoolManager and the bus events it answers. A
 * request takes a waiting copy or makes one from the pool's template; a new copy comes inactive,
 * under the manager's transform. Its PoolObjectAutomation sends it back when the user switches it
 * off. The pools, the instance and the initialized flag are static, and the manager needs one
 * frame for its Start before its default pools can be used.
 */
#include "framework/pool/PoolManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/pool/PoolObjectAutomation.h"
#include "tests/support/TestRuntime.h"

using Engine::GameObject;
using Keltra::Events::EventSystem;

namespace {

// Counts its own activations, to show a copy is set up inactive.
class Effect : public Engine::Behaviour {
public:
    int enables = 0;
    void OnEnable() override { ++enables; }
};

class PoolManagerTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Resolves a single key from inline JSON, so no content files are needed; other keys give
        // null.
        Engine::Templates::SetResolver([](const std::string& key) -> std::shared_ptr<Engine::Template> {
            if (key == "templates/grenade")
                return Engine::Template::FromJson(Engine::Json::parse(R"({"name": "Grenade"})"));
            return nullptr;
        });
    }
    // The resolver is global and would carry over into later tests, so it is cleared once the
    // runtime is down.
    void TearDown() override {
        RuntimeTest::TearDown();
        Engine::Templates::SetResolver(nullptr);
    }
    PoolManager* MakeManager(bool withGrenadePool = true) {
        GameObject* go = GameObject::Create("PoolManager");
        auto* manager = go->AddComponent<PoolManager>();
        // The list has to be filled before the first frame, because Start reads it then.
        if (withGrenadePool) manager->defaultPooledObjects.push_back({"grenade", 3, {"templates/grenade"}});
        Frames(1);  // its Start creates the default pools
        return manager;
    }
    static std::shared_ptr<Engine::Template> EffectTemplate() {
        // A function-local static registers the component type once, on the first call, and before
        // the JSON that names it is used to make copies.
        static ComponentTypeRegistrar registrar;
        return Engine::Template::FromJson(
            Engine::Json::parse(R"({"name": "Spark", "components": [{"type": "PoolTestEffect"}]})"));
    }
    struct ComponentTypeRegistrar {
        ComponentTypeRegistrar() { Engine::ComponentRegistry::Register<Effect>("PoolTestEffect"); }
    };
    // Counts the copies waiting in the pool. A copy in use is not in the list and is counted again
    // once it has come back.
    static size_t PoolSize(const std::string& name) { return PoolManager::objectPool[name].size(); }
};

TEST_F(PoolManagerTest, RequestsFailBeforeThereIsAManagerOrAPool) {
    GameObject* loose = GameObject::Create("Loose");
    EXPECT_EQ(PoolManager::GetPooledObject("grenade"), nullptr);
    EXPECT_FALSE(PoolManager::ReturnObjectToPool("grenade", loose));
    MakeManager();
    EXPECT_EQ(PoolManager::GetPooledObject("nothing"), nullptr);
    EXPECT_FALSE(PoolManager::ReturnObjectToPool("nothing", loose));
    // A successful return switches the object off, so a loose object that is still active shows
    // that the failed ones left it alone.
    EXPECT_TRUE(loose->activeSelf());
}

TEST_F(PoolManagerTest, ACopyIsMadeOnDemandAndReusedAfterItsUserSwitchesItOff) {
    PoolManager* manager = MakeManager();
    // Setting up a default pool makes no copies; the first request does.
    EXPECT_EQ(PoolSize("grenade"), 0u);
    GameObject* first = PoolManager::GetPooledObject("grenade");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform()->parent(), manager->transform());
    ASSERT_NE(first->GetComponent<PoolObjectAutomation>(), nullptr);
    EXPECT_EQ(first->GetComponent<PoolObjectAutomation>()->objectName, "grenade");
    // The copy has to be switched on first, since its return hangs on the change from active to
    // inactive.
    first->SetActive(true);
    // A second request while the first copy is out gets another copy.
    GameObject* second = PoolManager::GetPooledObject("grenade");
    EXPECT_NE(second, first);
    first->SetActive(false);  // returned by its automation
    EXPECT_EQ(PoolSize("grenade"), 1u);
    EXPECT_EQ(PoolManager::GetPooledObject("grenade"), first);
}

TEST_F(PoolManagerTest, ACopyReturnedTwiceIsInThePoolOnce) {
    MakeManager();
    GameObject* copy = PoolManager::GetPooledObject("grenade");
    copy->SetActive(true);
    copy->SetActive(false);                                         // back through the bus
    EXPECT_TRUE(PoolManager::ReturnObjectToPool("grenade", copy));  // and handed back by its user as well
    const ReturnObjectToPoolEventArgs again("grenade", copy);
    // The third way back, after the automation and the direct call. The direct call reports
    // success although the copy is already waiting, and none of the three may add it again.
    EventSystem::CallEvent(GameEvent::ReturnObjectToPool, again);
    EXPECT_EQ(PoolSize("grenade"), 1u);
    GameObject* a = PoolManager::GetPooledObject("grenade");
    // The second request must make a new copy; a duplicate entry would hand the same object to two
    // users.
    GameObject* b = PoolManager::GetPooledObject("grenade");
    EXPECT_EQ(a, copy);
    EXPECT_NE(b, copy);
}

TEST_F(PoolManagerTest, ReturningAnActiveObjectSwitchesItOffAndAddsItsAutomation) {
    MakeManager();
    GameObject* stray = GameObject::Create("Stray");
    // The object was not made by the pool. It is accepted all the same, and gets the automation it
    // needs to find its way back later.
    EXPECT_TRUE(PoolManager::ReturnObjectToPool("grenade", stray));
    EXPECT_FALSE(stray->activeSelf());
    ASSERT_NE(stray->GetComponent<PoolObjectAutomation>(), nullptr);
    EXPECT_EQ(PoolSize("grenade"), 1u);
    // Adding an object that is already waiting changes nothing, and neither does naming a pool
    // that does not exist.
    PoolManager::AddObjectToExistingPool("grenade", stray);
    PoolManager::AddObjectToExistingPool("nothing", stray);
    EXPECT_EQ(PoolSize("grenade"), 1u);
    EXPECT_EQ(PoolManager::GetPooledObject("grenade"), stray);
}

TEST_F(PoolManagerTest, ACopyDestroyedWhileWaitingIsSkipped) {
    MakeManager();
    GameObject* copy = PoolManager::GetPooledObject("grenade");
    copy->SetActive(true);
    copy->SetActive(false);
    // The copy dies while the pool still lists it. The request has to drop that entry and make a
    // fresh copy, which leaves the list empty.
    Engine::Object::Destroy(copy);
    Frames(1);
    GameObject* fresh = PoolManager::GetPooledObject("grenade");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Engine::Object::IsAlive(fresh));
    EXPECT_EQ(PoolSize("grenade"), 0u);
}

TEST_F(PoolManagerTest, SpawnHitFromPoolShowsACopyAtThePose) {
    MakeManager(false);
    // One copy is made at once, so a hit can be served without waiting. A hit for an unknown name
    // must leave it in the pool.
    PoolManager::CreateNewObjectPool("Metalhit", EffectTemplate(), 1);
    const SpawnHitFromPoolEventArgs unknown("Woodhit", {1, 2, 3}, Engine::Quaternion::identity());
    EventSystem::CallEvent(GameEvent::SpawnHitFromPool, unknown);
    EXPECT_EQ(PoolSize("Metalhit"), 1u);
    const SpawnHitFromPoolEventArgs hit("Metalhit", {1, 2, 3}, Engine::Quaternion::Euler(0, 90, 0));
    EventSystem::CallEvent(GameEvent::SpawnHitFromPool, hit);
    EXPECT_EQ(PoolSize("Metalhit"), 0u);
    GameObject* spark = GameObject::Find("Spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_TRUE(spark->activeInHierarchy());
    EXPECT_EQ(spark->transform()->position(), Engine::Vector3(1, 2, 3));
    EXPECT_EQ(spark->transform()->rotation(), Engine::Quaternion::Euler(0, 90, 0));
    // Enabled once as it was made (then switched off at once), and once for the hit.
    EXPECT_EQ(spark->GetComponent<Effect>()->enables, 2);
}

TEST_F(PoolManagerTest, CreateNewObjectPoolFillsOverTimeOnce) {
    MakeManager(false);
    PoolManager::CreateNewObjectPool("sound", EffectTemplate(), 5);
    // The first copy exists immediately and the others follow over time: between 2 and 4 after 0.2
    // s, all 5 by 0.55 s.
    EXPECT_EQ(PoolSize("sound"), 1u);
    RunSeconds(0.2);
    EXPECT_GE(PoolSize("sound"), 2u);
    EXPECT_LT(PoolSize("sound"), 5u);
    RunSeconds(0.35);
    EXPECT_EQ(PoolSize("sound"), 5u);
    // A second call for an existing name is ignored, otherwise the pool would grow past 5 during
    // the following second.
    PoolManager::CreateNewObjectPool("sound", EffectTemplate(), 5);
    RunSeconds(1);
    EXPECT_EQ(PoolSize("sound"), 5u);
}

TEST_F(PoolManagerTest, ASecondManagerRemovesItself) {
    PoolManager* first = MakeManager();
    // A handle rather than a raw pointer, because the whole object is destroyed and the handle
    // then tests false.
    Engine::Handle<GameObject> other = GameObject::Create("Another");
    other->AddComponent<PoolManager>();
    Frames(1);
    EXPECT_FALSE(other);
    EXPECT_EQ(PoolManager::instance.Get(), first);
    // The duplicate's removal must leave the shared pools usable; only the end of the real manager
    // resets `initialized`.
    EXPECT_NE(PoolManager::GetPooledObject("grenade"), nullptr);
    // Once the manager is gone, requests fail rather than reach for it.
    Engine::Object::Destroy(first->gameObject());
    Frames(1);
    EXPECT_FALSE(PoolManager::initialized);
    EXPECT_EQ(PoolManager::GetPooledObject("grenade"), nullptr);
}

}  // namespace
