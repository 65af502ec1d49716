/*
 * Moves bodies in and out of a trigger zone over simulated frames and checks when the zone reports
 * an occupant entering or leaving. The fixture builds the zone, connects a listener to both of its
 * events, and places walkers and cars by setting their transforms. The tests compare what the
 * listener recorded with the zone's own triggerOn and triggeringCollider, so events and state are
 * checked against each other. Two tests go round physics: one calls OnTriggerEnter itself, the
 * other raises Entered directly.
 */
#include "framework/helpers/TriggerCollider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/framework/contracts/ContractStubs.h"
#include "tests/support/TestRuntime.h"

using Engine::Collider;
using Engine::GameObject;
using Engine::Vector3;

namespace {

// Keeps the colliders in order of arrival, so a test can check how often Entered fired and for
// whom. Left passes no argument, so a count is enough.
class ZoneListener : public Engine::Behaviour {
public:
    std::vector<Collider*> entered;
    int left = 0;
    void OnEntered(Collider* c) { entered.push_back(c); }
    void OnLeft() { ++left; }
};

class TriggerColliderTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The current character is static and outlives a test, so it is cleared on the way in as
        // well as on the way out.
        Player::currentCharacter.Reset();
        zoneObject = GameObject::Create("Zone");
        auto* box = zoneObject->AddComponent<Engine::BoxCollider>();
        box->SetIsTrigger(true);
        // A side of 4 reaches 2 units from the centre: positions at 10 or -10 are well outside,
        // those within 1 are inside.
        box->SetSize({4, 4, 4});
        zone = zoneObject->AddComponent<TriggerCollider>();
        listener = GameObject::Create("Listener")->AddComponent<ZoneListener>();
        zone->Entered.Connect(listener, &ZoneListener::OnEntered);
        zone->Left.Connect(listener, &ZoneListener::OnLeft);
    }
    void TearDown() override {
        Player::currentCharacter.Reset();
        RuntimeTest::TearDown();
    }
    // A walker with its capsule on a child object, moved by its transform (a kinematic body).
    GameObject* Walker(const std::string& name, const Vector3& at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        // The collider sits one level below the object that later gets PlayerCharacter, so the
        // collider the zone reports is not on the character's own object.
        GameObject* body = GameObject::Create("Body", go->transform());
        body->AddComponent<Engine::CapsuleCollider>();
        return go;
    }
    // Unlike a walker, a car has its collider, body and vehicle component on the same object.
    GameObject* Car(const Vector3& at) {
        GameObject* go = GameObject::Create("Car");
        go->transform()->SetPosition(at);
        go->AddComponent<ContractStubs::StubVehicle>();
        go->AddComponent<Engine::BoxCollider>()->SetSize({2, 1, 4});
        go->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        return go;
    }
    // The two frames let the enter and exit callbacks arrive before this returns; the tests assert
    // straight after it.
    void MoveTo(GameObject* go, const Vector3& at) {
        go->transform()->SetPosition(at);
        Frames(2);
    }
    // Searching the children covers both shapes: a walker's collider is on its child, a car's on
    // the object itself.
    static Collider* ColliderOf(GameObject* go) { return go->GetComponentInChildren<Collider>(); }

    GameObject* zoneObject = nullptr;
    TriggerCollider* zone = nullptr;
    ZoneListener* listener = nullptr;
};

TEST_F(TriggerColliderTest, PlayerOnlyZoneIgnoresAPedestrian) {
    zone->onlyPlayerCharacter = true;
    GameObject* pedestrian = Walker("Pedestrian", {10, 0, 0});
    GameObject* player = Walker("Player", {-10, 0, 0});
    Player::currentCharacter = player->AddComponent<PlayerCharacter>();
    MoveTo(pedestrian, {0, 0, 1});
    EXPECT_TRUE(listener->entered.empty());
    EXPECT_FALSE(zone->triggerOn);
    // The pedestrian is still inside at z = 1, so this also shows that an ignored visitor does not
    // hold the zone against the player.
    MoveTo(player, {0, 0, -1});
    ASSERT_EQ(listener->entered.size(), 1u);
    EXPECT_EQ(listener->entered[0], ColliderOf(player));
    EXPECT_TRUE(zone->triggerOn);
    EXPECT_EQ(zone->triggeringCollider.Get(), ColliderOf(player));
    // Only the occupant's exit counts: the pedestrian never became one, so its leaving raises
    // nothing.
    MoveTo(pedestrian, {10, 0, 0});
    EXPECT_EQ(listener->left, 0);
    MoveTo(player, {-10, 0, 0});
    EXPECT_EQ(listener->left, 1);
    EXPECT_FALSE(zone->triggerOn);
    EXPECT_EQ(zone->triggeringCollider.Get(), nullptr);
}

TEST_F(TriggerColliderTest, VehicleOnlyZoneIgnoresAWalkerAndFreesItselfWhenTheCarIsDestroyed) {
    zone->onlyVehicle = true;
    GameObject* player = Walker("Player", {-10, 0, 0});
    Player::currentCharacter = player->AddComponent<PlayerCharacter>();
    // Being the current character does not help here, since the zone asks for a vehicle. The
    // player stays inside for the rest of the test.
    MoveTo(player, {0, 0, 0});
    EXPECT_TRUE(listener->entered.empty());
    GameObject* car = Car({10, 0, 0});
    MoveTo(car, {1, 0, 0});
    ASSERT_EQ(listener->entered.size(), 1u);
    EXPECT_EQ(listener->entered[0], ColliderOf(car));
    // The car goes without ever moving out, yet one frame later the zone must have raised Left
    // once and be free for the next car.
    Engine::Object::Destroy(car);
    Frames(1);
    EXPECT_EQ(listener->left, 1);
    EXPECT_FALSE(zone->triggerOn);
    // A car that drives in and out leaves exactly once.
    GameObject* second = Car({10, 0, 0});
    MoveTo(second, {0, 0, 0});
    EXPECT_EQ(listener->entered.size(), 2u);
    MoveTo(second, {10, 0, 0});
    // Extra frames give a second, unwanted Left time to show up. The total of 2 is one for the
    // destroyed car and one for this one.
    Frames(5);
    EXPECT_EQ(listener->left, 2);
}

TEST_F(TriggerColliderTest, OneOccupantAtATime) {
    GameObject* a = Walker("A", {10, 0, 0});
    GameObject* b = Walker("B", {-10, 0, 0});
    MoveTo(a, {0.5f, 0, 0});
    MoveTo(b, {-0.5f, 0, 0});
    ASSERT_EQ(listener->entered.size(), 1u);
    EXPECT_EQ(listener->entered[0], ColliderOf(a));
    MoveTo(a, {10, 0, 0});
    EXPECT_EQ(listener->left, 1);
    // B is still inside, but it came in while the zone was taken: it does not count until it enters again.
    Frames(5);
    EXPECT_EQ(listener->entered.size(), 1u);
    EXPECT_FALSE(zone->triggerOn);
    MoveTo(b, {-10, 0, 0});
    // B's exit raises no Left because B was never the occupant; the count of 1 is still A's.
    EXPECT_EQ(listener->left, 1);
    MoveTo(b, {0, 0, 0});
    ASSERT_EQ(listener->entered.size(), 2u);
    EXPECT_EQ(listener->entered[1], ColliderOf(b));
}

TEST_F(TriggerColliderTest, TheWatchFreesAZoneWhoseOccupantVanishedWithoutAnExit) {
    // Told of an occupant directly: no physics pair exists, so its destruction brings no exit.
    GameObject* ghost = GameObject::Create("Ghost");
    // Inactive from the start, so physics does not take part and the direct call below is all the
    // zone hears of it.
    ghost->SetActive(false);
    auto* collider = ghost->AddComponent<Engine::BoxCollider>();
    zone->OnTriggerEnter(collider);
    ASSERT_TRUE(zone->triggerOn);
    // While the ghost still exists the zone must stay taken, even though no physics contact backs
    // it up.
    Frames(2);
    EXPECT_EQ(listener->left, 0);
    Engine::Object::Destroy(ghost);
    Frames(2);
    EXPECT_EQ(listener->left, 1);
    EXPECT_FALSE(zone->triggerOn);
    // The zone must free itself once, not again on each later frame.
    Frames(5);
    EXPECT_EQ(listener->left, 1);
}

TEST_F(TriggerColliderTest, HandlersMayComeAndGoFromOtherThreads) {
    auto* other = GameObject::Create("Other")->AddComponent<ZoneListener>();
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop) {
            zone->Entered.Connect(other, &ZoneListener::OnEntered);
            zone->Entered.Disconnect(other, &ZoneListener::OnEntered);
        }
    });
    GameObject* box = GameObject::Create("Box");
    auto* collider = box->AddComponent<Engine::BoxCollider>();
    // The other listener may get some of these calls, depending on timing, so its count is not
    // checked. The first listener stays connected throughout and must get all 2000.
    for (int i = 0; i < 2000; ++i) zone->Entered.Invoke(collider);
    stop = true;
    // Joined before counting: the worker tests stop only between rounds, so each Connect has had
    // its Disconnect and one handler is left.
    worker.join();
    EXPECT_EQ(listener->entered.size(), 2000u);
    EXPECT_EQ(zone->Entered.Count(), 1u);
}

}  // namespace
