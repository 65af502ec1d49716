/*
 * Follows a pickup from the weighted draw, through the drop at a kill, to the touch that collects
 * it or the timeout that removes it. Drops() builds a manager with known rows, Kill() sends the
 * event that a manager answers, and Pickup() bypasses both by placing a template directly. Payment
 * is read from shared state: the currency and equipment managers and a list filled by an event
 * listener. The fixture resets currencies, the list and the random seed before a test, so the
 * expected totals can be absolute.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "framework/currencies/CurrencyManager.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/gameflow/player/CharacterFixture.h"
#include "world/pickups/AmmoCollectable.h"
#include "world/pickups/DropManager.h"
#include "world/pickups/MoneyCollectable.h"

using Engine::Vector3;
using Keltra::Currencies::CurrencyManager;
using Keltra::Equipment::EquipmentManager;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using namespace Keltra::Pickups;

namespace {

// The listener is a plain function with no access to the fixture, so its results are kept here and
// cleared in SetUp.
std::vector<int> ammoMags;
void OnAddAmmoMag(const EventArgs<>* args) {
    // Arguments of another type give null here and are skipped, not recorded as a zero.
    if (auto* a = Keltra::Events::ArgsAs<EventArgs<int>>(args)) ammoMags.push_back(a->value);
}

// The player character on the test ground, 100 "Money", the authored pickup templates and a plain template
// "Plain" with no pickup on it.
class PickupsTest : public PlayerTest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        CurrencyManager::ResetForTesting();
        CurrencyManager::Init();
        CurrencyManager::RegisterCurrency("Money", 100);
        // Only "Plain" is built in memory; any other key loads the authored file, so these tests
        // depend on the real pickup content.
        Engine::Templates::SetResolver([](const std::string& key) -> std::shared_ptr<Engine::Template> {
            if (key == "Plain")
                return Engine::Template::FromJson(Engine::Json::parse(R"({"name": "Plain"})"));
            return Engine::Template::LoadFile(Engine::ContentPath("templates/" + key + ".json"));
        });
        ammoMags.clear();
        EventSystem::RegisterEventListener(GameEvent::AddAmmoMag, Listener::Of(&OnAddAmmoMag));
        // A fixed seed makes the draws and amounts repeat from run to run.
        Engine::Random::InitState(4);
    }
    void TearDown() override {
        // One test slows time almost to a stop, and a failed assertion there would leave it so,
        // hence the reset here and not just in the test.
        Engine::Time::SetTimeScale(1.0f);
        EventSystem::UnRegisterEventListener(GameEvent::AddAmmoMag, Listener::Of(&OnAddAmmoMag));
        // The pending save is written while the manager still has its currencies, before
        // ResetForTesting clears them.
        CurrencyManager::FlushPendingSave();
        CharacterTest::TearDown();
        Engine::Templates::SetResolver(nullptr);
        CurrencyManager::ResetForTesting();
    }
    static int32_t Money() {
        int32_t amount = 0;
        CurrencyManager::GetCurrencyAmount("Money", amount);
        return amount;
    }
    static DropManager* Drops(std::vector<DropItem> rows) {
        auto* manager = Engine::GameObject::Create("DropManager")->AddComponent<DropManager>();
        manager->SetPossibleDrops(std::move(rows));
        return manager;
    }
    static BaseCollectable* Pickup(const std::string& key, Vector3 at) {
        Engine::GameObject* go =
            Engine::Instantiate(*Engine::Templates::Get(key), at, Engine::Quaternion::identity());
        return go->GetComponent<BaseCollectable>();
    }
    static void Kill(const std::string& instigator, Vector3 at) {
        EventSystem::CallEvent(GameEvent::HumanKilled, UnitKilledEventArgs("Pedestrian", instigator, at));
    }
};

}  // namespace

TEST_F(PickupsTest, TheWeightedDrawWalksTheRunningSum) {
    // Chances 1 and 3 sum to 4: a draw from 0 up to but not including 1 takes "first", from 1 up
    // to 4 takes "second", and 4 itself lies past the last row and gives null.
    DropManager* manager = Drops({{1, "first", {"MoneyPickup"}, 1, 1}, {3, "second", {"AmmoPickup"}, 1, 1}});
    EXPECT_FLOAT_EQ(manager->totalChances(), 4.0f);
    struct Case {
        float r;
        const char* row;  // null: none
    };
    const Case cases[] = {
        {0.0f, "first"}, {0.5f, "first"}, {1.0f, "second"}, {3.99f, "second"}, {4.0f, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        const DropItem* item = manager->PickDrop(c.r);
        if (!c.row) {
            EXPECT_EQ(item, nullptr);
        } else {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->itemName, c.row);
        }
    }
    // An empty list must also clear the old sum of 4, and a random draw from it gives null instead
    // of a row.
    manager->SetPossibleDrops({});
    EXPECT_EQ(manager->totalChances(), 0.0f);
    EXPECT_EQ(manager->GetRandomDrop(), nullptr);
}

TEST_F(PickupsTest, AKillDropsAPickupHalfAUnitUpWithAnAmountFromItsRange) {
    struct Case {
        int32_t minAmount, maxAmount;
        std::set<int32_t> expected;
    };
    // The first range holds a single value; the second shows that both ends can come up, since 1
    // and 3 must each appear within the 40 drops.
    const Case cases[] = {{5, 5, {5}}, {1, 3, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxAmount);
        DropManager* manager = Drops({{1, "money", {"MoneyPickup"}, c.minAmount, c.maxAmount}});
        std::set<int32_t> seen;
        for (int i = 0; i < 40; ++i) {
            Engine::GameObject* drop = manager->Drop({20, 0, 20});
            ASSERT_NE(drop, nullptr);
            EXPECT_EQ(drop->transform()->position(), Vector3(20, 0.5f, 20));
            seen.insert(drop->GetComponent<BaseCollectable>()->amount);
            Engine::Object::Destroy(drop);
        }
        EXPECT_EQ(seen, c.expected);
        Engine::Object::Destroy(manager->gameObject());
        Frames(1);
    }
}

TEST_F(PickupsTest, KillsByTheWorldAndTemplatesWithoutAPickupLeaveNothing) {
    Drops({{1, "money", {"MoneyPickup"}, 10, 10}});
    Frames(1);
    const int before = BaseCollectable::LiveCount();
    Kill("Other", {20, 0, 20});
    EventSystem::CallEvent(GameEvent::HumanKilled, EventArgs<int>(3));  // not a kill record
    Frames(1);
    EXPECT_EQ(BaseCollectable::LiveCount(), before);
    // The same manager does drop for the player, so the unchanged count above comes from the
    // instigator and the argument type, not from a manager that isn't listening.
    Kill("Player", {20, 0, 20});
    Frames(1);
    EXPECT_EQ(BaseCollectable::LiveCount(), before + 1);

    // The row with chance 0 adds nothing to the sum, which leaves "plain" as the row to draw. Its
    // template has no collectable, so Drop returns null and no instance may stay behind in the
    // scene.
    DropManager* plain = Drops({{1, "plain", {"Plain"}, 1, 1}, {0, "empty", {}, 1, 1}});
    EXPECT_EQ(plain->Drop({0, 0, 30}), nullptr);
    Frames(1);
    EXPECT_EQ(Engine::GameObject::Find("Plain"), nullptr);
}

TEST_F(PickupsTest, OnlyThePlayerCharactersTouchCollectsAndItPaysOnce) {
    Spawn();
    BaseCollectable* pickup = Pickup("MoneyPickup", {6, 0.5f, 0});
    pickup->amount = 25;
    // A handle turns false once its object is destroyed, so it can be tested after the pickup has
    // been collected, when a raw pointer would dangle.
    Engine::Handle<Engine::GameObject> pickupObject(pickup->gameObject());
    Frames(1);
    EXPECT_TRUE(pickup->collectableCollider->isTrigger());

    // A pedestrian's capsule and a vehicle's body walk through it.
    Engine::GameObject* walker = Engine::GameObject::Create("Pedestrian");
    walker->AddComponent<Engine::CapsuleCollider>();
    walker->AddComponent<Engine::Rigidbody>();
    auto* car = GameflowTest::FakeControllable::Create<GameflowTest::FakeVehicle>("Car", false);
    car->gameObject()->AddComponent<Engine::BoxCollider>()->SetSize({2, 1, 4});
    car->gameObject()->AddComponent<Engine::Rigidbody>()->SetMass(1000);
    for (Engine::GameObject* visitor : {walker, car->gameObject()}) {
        visitor->transform()->SetPosition({6, 0.6f, 0});
        Frames(3);
        // The visitor is moved well away again so that it no longer overlaps the pickup when the
        // next one, and finally the player, arrives.
        visitor->transform()->SetPosition({30, 0.6f, 30});
        Frames(2);
    }
    EXPECT_TRUE(pickupObject);
    EXPECT_EQ(Money(), 100);

    Player::currentCharacter->transform()->SetPosition({6, 0, 0});
    Frames(3);
    EXPECT_FALSE(pickupObject);
    // The starting 100 plus the pickup's 25, paid once although the character stays on the spot
    // for three frames.
    EXPECT_EQ(Money(), 125);
}

TEST_F(PickupsTest, TwoCollectingCollidersInOneStepPayOnce) {
    BaseCollectable* pickup = Pickup("MoneyPickup", {6, 0.5f, 0});
    pickup->amount = 25;
    Frames(1);
    // A body carrying two colliders tagged like the character's trigger.
    Engine::GameObject* body = Engine::GameObject::Create("TwoSensors");
    // The body is assembled far from the pickup and then moved onto it, so both sensors begin to
    // touch in the same step.
    body->transform()->SetPosition({20, 1, 20});
    body->AddComponent<Engine::Rigidbody>();
    for (float x : {-0.2f, 0.2f}) {
        Engine::GameObject* sensor = Engine::GameObject::Create("Sensor", body->transform());
        sensor->tag = BaseCollectable::kCollectorTag;
        sensor->transform()->SetLocalPosition({x, 0, 0});
        auto* sphere = sensor->AddComponent<Engine::SphereCollider>();
        sphere->SetIsTrigger(true);
    }
    body->AddComponent<Engine::SphereCollider>();
    Frames(1);
    body->transform()->SetPosition({6, 0.8f, 0});
    Frames(2);
    // 100 + 25; a payment for each sensor would give 150.
    EXPECT_EQ(Money(), 125);
}

TEST_F(PickupsTest, AnUntouchedPickupVanishesAfterThirtySecondsOfGameTime) {
    const int before = BaseCollectable::LiveCount();
    Engine::Handle<BaseCollectable> pickup(Pickup("MedKitPickup", {20, 0.5f, 20}));
    RunSeconds(10.0);
    // The smallest positive float: the scale is not exactly zero, but thirty seconds at it add
    // practically no game time.
    Engine::Time::SetTimeScale(1.4e-45f);
    RunSeconds(30.0);  // paused: does not count
    EXPECT_TRUE(pickup);
    Engine::Time::SetTimeScale(1.0f);
    // 10 + 19.9 = 29.9 s of game time, just short of the limit; the 0.2 s below takes it to 30.1.
    RunSeconds(19.9);
    EXPECT_TRUE(pickup);
    EXPECT_EQ(BaseCollectable::LiveCount(), before + 1);
    RunSeconds(0.2);
    EXPECT_FALSE(pickup);
    EXPECT_EQ(BaseCollectable::LiveCount(), before);
}

TEST_F(PickupsTest, EachKindPaysItsOwnWay) {
    struct Case {
        const char* key;
        int32_t amount;
    };
    const Case cases[] = {{"AmmoPickup", 3}, {"MedKitPickup", 2}, {"MoneyPickup", 40}, {"GrenadePickup", 4}};
    for (const Case& c : cases) {
        BaseCollectable* pickup = Pickup(c.key, {20, 0.5f, 20});
        pickup->amount = c.amount;
        // Collect is called directly, so no collider or character is needed and just the payment
        // is tested.
        pickup->Collect();
    }
    // A single event carries the whole amount, instead of one event per magazine.
    EXPECT_EQ(ammoMags, std::vector<int>{3});
    EXPECT_EQ(EquipmentManager::GetItemCount("MedKit"), 2);
    EXPECT_EQ(Money(), 140);
    EXPECT_EQ(EquipmentManager::GetItemCount("Grenade"), 4);
}
