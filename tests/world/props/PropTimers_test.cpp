/*
 * Tests two timed components: one that refills a spot with a prefab after the previous copy is
 * gone, and one that sends a pooled effect back after a delay. The fixture swaps the template
 * source for two tiny in-memory templates, so the results do not depend on game content. Simulated
 * seconds are run on either side of a deadline and the state is compared.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "framework/pool/PoolManager.h"
#include "tests/world/props/PropsFixture.h"
#include "world/props/PrefabRespawner.h"
#include "world/props/ReturnToPool.h"

using Engine::Vector3;
using Keltra::Props::PrefabRespawner;
using Keltra::Props::ReturnToPool;

namespace {

class PropTimersTest : public PropsTest::PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        Engine::Templates::SetResolver([](const std::string& key) -> std::shared_ptr<Engine::Template> {
            if (key == "TestCrate")
                return Engine::Template::FromJson(Engine::Json::parse(
                    R"({"name": "TestCrate", "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})"));
            if (key == "TestSpark")
                return Engine::Template::FromJson(Engine::Json::parse(
                    R"({"name": "TestSpark", "components": [{"type": "ReturnToPool"}]})"));
            // Other keys resolve to nothing, which is what "NoSuchTemplate" relies on below.
            return nullptr;
        });
    }
    void TearDown() override {
        // The time scale is global, so the near-zero value of the pause test would otherwise slow
        // down later tests.
        Engine::Time::SetTimeScale(1.0f);
        RuntimeTest::TearDown();
        // Also global, and reset only after the runtime has been torn down, so the test templates
        // stay available until then.
        Engine::Templates::SetResolver(nullptr);
    }
};

}  // namespace

TEST_F(PropTimersTest, ARespawnerRefillsItsPlaceWithinThreeSeconds) {
    Engine::GameObject* spot = Engine::GameObject::Create("Respawner");
    spot->transform()->SetPositionAndRotation({5, 0.5f, 5}, Engine::Quaternion::Euler(0, 30, 0));
    auto* respawner = spot->AddComponent<PrefabRespawner>();
    respawner->prefabRef = {"TestCrate"};
    Frames(1);  // the first frame fills it
    Engine::GameObject* first = respawner->spawnedObject();
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(Vector3::Distance(first->transform()->position(), {5, 0.5f, 5}), 0.0f, 1e-4f);
    EXPECT_NEAR(first->transform()->eulerAngles().y, 30.0f, 1e-3f);

    RunSeconds(1.0);
    EXPECT_EQ(respawner->spawnedObject(), first);  // never a second copy while the first stands
    Engine::Object::Destroy(first);
    Frames(1);
    // The spot must be empty right after the loss; a respawner that refilled it at once would fail
    // here.
    EXPECT_EQ(respawner->spawnedObject(), nullptr);
    RunSeconds(3.0);
    ASSERT_NE(respawner->spawnedObject(), nullptr);
    EXPECT_EQ(respawner->spawnedObject()->name, "TestCrate");
}

TEST_F(PropTimersTest, ARespawnerWithoutATemplateMakesNothing) {
    auto* respawner = Engine::GameObject::Create("Respawner")->AddComponent<PrefabRespawner>();
    // Longer than the three seconds within which a working respawner refills its spot, so an
    // attempt would have shown by now.
    RunSeconds(4.0);
    EXPECT_EQ(respawner->spawnedObject(), nullptr);
    respawner->prefabRef = {"NoSuchTemplate"};
    RunSeconds(4.0);
    EXPECT_EQ(respawner->spawnedObject(), nullptr);
}

TEST_F(PropTimersTest, AnEffectGoesBackToItsPoolFourRealSecondsAfterEachUseEvenWhilePaused) {
    auto* manager = Engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    manager->defaultPooledObjects.push_back({"spark", 1, {"TestSpark"}});
    Frames(1);
    // So close to zero that scaled time practically stands still; a timer running on it would
    // never reach four seconds.
    Engine::Time::SetTimeScale(1.4e-45f);

    // The second round shows that the delay restarts with each activation instead of counting from
    // the effect's creation.
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        Engine::GameObject* spark = PoolManager::GetPooledObject("spark");
        ASSERT_NE(spark, nullptr);
        spark->SetActive(true);
        // Stops at 3.9 s, just short of the deadline; the further 0.2 s brings it to 4.1 s, just
        // past it.
        RunSeconds(3.9);
        EXPECT_TRUE(spark->activeSelf());
        RunSeconds(0.2);
        EXPECT_FALSE(spark->activeSelf());
        EXPECT_EQ(PoolManager::GetPooledObject("spark"), spark);  // back on top of its pool
        // The check above took the effect out of the pool again, so it is put back for the next
        // round.
        PoolManager::ReturnObjectToPool("spark", spark);
    }
}
