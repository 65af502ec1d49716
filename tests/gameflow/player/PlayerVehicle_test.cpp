/*
 * Drives the character into and out of a car, and its jet pack on and off, through the events the
 * game itself raises. The vehicle fixture parks a fake car near a spawned character, and its
 * helpers raise the enter and leave events, then run two frames for the change of possession to
 * finish. The jet pack fixture replaces the template lookup, so that a stub device can be spawned,
 * and possesses the character only once its prefab key is set. Results are read from the
 * character, the possession manager and the record of raised events, which is cleared after
 * getting in so that later counts start from zero.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/events/OtherGameEvents.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Engine::Vector3;
using Keltra::Equipment::EquipmentManager;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using PlayerTest::CharacterTest;

namespace {

// A parked car: a vehicle the player can possess, with a camera, a unit that can be blown up, a solid body
// and the interaction trigger that surrounds it.
class TestCar : public GameflowTest::FakeVehicle, public PlayerTest::FakeUnit {
public:
    // The car is both a controllable and a unit, so a test can possess it and then kill the same
    // object.
    Engine::Transform* GetShootingTarget() const override { return transform(); }
};

class VehicleTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        character = Spawn();
        car = GameflowTest::FakeControllable::Create<TestCar>("Car");
        car->transform()->SetPositionAndRotation({0, 0, 5}, Engine::Quaternion::Euler(0, 90, 0));
        auto* body = car->gameObject()->AddComponent<Engine::BoxCollider>();
        // Half the width is 1, so the exits, 2.2 to either side, lie clear of the car's own solid
        // body.
        body->SetSize({2, 1.5f, 4});
        body->SetCenter({0, 0.75f, 0});
        Engine::GameObject* zone = Engine::GameObject::Create("InteractionZone", car->transform());
        auto* trigger = zone->AddComponent<Engine::BoxCollider>();
        // The zone reaches 4.5 to each side and so covers both exits. If triggers counted as
        // obstacles, no exit would ever be free.
        trigger->SetIsTrigger(true);
        trigger->SetSize({9, 3, 10});
        // Left of the car, then right of it, in the car's own frame (its left is world +Z here).
        car->exits = {{-2.2f, 1.1f, 0}, {2.2f, 1.1f, 0}};
        // A frame passes before a test acts on the car, so its objects and colliders have been
        // through one update.
        Frames(1);
    }

    void GetIn() {
        EventSystem::CallEvent(GameEvent::PossessControllable,
                               PossessControllableEventArgs(car, false, false));
        Frames(2);
        // Forgets the event that put the player in the car, so a later count of possession events
        // shows only what the attempt to leave caused.
        raised.clear();
    }
    void GetOut() {
        EventSystem::CallEvent(GameEvent::LeaveVehiclePressed);
        Frames(2);
    }
    // Uses the car's pose at the time of the call, so move or tilt the car first. At the fixture's
    // pose, exit 0 is at (0, 1.1, 7.2) and exit 1 at (0, 1.1, 2.8).
    Vector3 ExitWorld(int i) const { return car->transform()->TransformPoint(car->exits[i]); }

    PlayerCharacter* character = nullptr;
    TestCar* car = nullptr;
};

}  // namespace

TEST_F(VehicleTest, GettingInHidesTheCharacterInTheCarWithoutABody) {
    GetIn();
    EXPECT_TRUE(character->isInVehicle);
    EXPECT_TRUE(Player::IsInVehicle());
    EXPECT_EQ(character->currentVehicle.Get(), car);
    EXPECT_FALSE(character->characterObject->activeSelf());
    EXPECT_FALSE(character->capsuleCollider->enabled());
    EXPECT_FALSE(character->capsuleTriggerCollider->enabled());
    // The rigidbody is removed, not just switched off, so a character in a car has none to work
    // with until it gets out.
    EXPECT_EQ(character->gameObject()->GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_EQ(character->transform()->parent(), car->transform());
    EXPECT_LT(Vector3::Distance(character->transform()->position(), car->transform()->position()), 1e-4f);
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), car);
    // The seated character rides along.
    car->transform()->SetPosition({10, 0, 5});
    EXPECT_LT(Vector3::Distance(character->transform()->position(), {10, 0, 5}), 1e-4f);
}

TEST_F(VehicleTest, LeavingTakesTheFirstExitThatNoSolidColliderTouches) {
    // The tilt gives the upright check below a meaning: a character that simply took over the
    // car's rotation would lean with it.
    car->transform()->SetRotation(Engine::Quaternion::Euler(4, 90, 3));  // parked on a slight tilt
    Frames(1);
    GetIn();
    Box("Hydrant", ExitWorld(0), {0.6f, 2, 0.6f});  // blocks the first exit; the car's trigger blocks nothing
    Frames(1);
    const Vector3 exit = ExitWorld(1);
    GetOut();

    EXPECT_FALSE(character->isInVehicle);
    EXPECT_FALSE(Player::IsInVehicle());
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), character);
    EXPECT_TRUE(character->isPossessed);
    EXPECT_EQ(character->transform()->parent(), nullptr);
    // Placed one unit below the exit point, upright, facing the car's heading.
    EXPECT_NEAR(character->transform()->position().x, exit.x, 0.02f);
    // Only x and z are compared. Two frames have passed since the character was placed, and with
    // its body back it may already be falling.
    EXPECT_NEAR(character->transform()->position().z, exit.z, 0.02f);
    EXPECT_NEAR(Vector3::Angle(character->transform()->up(), Vector3::up()), 0, 0.01f);
    EXPECT_NEAR(character->transform()->eulerAngles().y, 90, 0.5f);

    Engine::Rigidbody* body = character->rigidbody.Get();
    ASSERT_NE(body, nullptr);
    // The body was removed on entry, so this is a new one and its mass, drag and rotation lock
    // have to be set again.
    EXPECT_FLOAT_EQ(body->mass(), 90);
    EXPECT_FLOAT_EQ(body->drag(), 0.1f);
    EXPECT_TRUE(body->freezeRotation());
    EXPECT_TRUE(character->characterObject->activeSelf());
    EXPECT_TRUE(character->capsuleCollider->enabled());
    EXPECT_TRUE(character->capsuleTriggerCollider->enabled());

    // On its feet again: it lands and walks (away from the car, which is ahead of the view).
    RunSeconds(0.5);
    EXPECT_TRUE(character->IsOnGround());
    const Vector3 before = character->transform()->position();
    Stick({0, -1});
    RunSeconds(0.5);
    EXPECT_GT(Vector3::Distance(character->transform()->position(), before), 1);
}

TEST_F(VehicleTest, WithEveryExitBlockedThePlayerStaysInside) {
    GetIn();
    Box("WallLeft", ExitWorld(0), {1, 3, 6});
    Box("WallRight", ExitWorld(1), {1, 3, 6});
    Frames(1);
    GetOut();
    // A refused exit must not even ask for a change of possession, and the character and the
    // manager must both still name the car.
    EXPECT_EQ(Count(GameEvent::PossessControllable), 0);
    EXPECT_TRUE(character->isInVehicle);
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), car);
}

TEST_F(VehicleTest, AnExitOffsetOfMinusOneDownIsNoExit) {
    car->exits = {{0, -1, 0}};
    GetIn();
    GetOut();
    EXPECT_TRUE(character->isInVehicle);

    // Changed while the player is seated, so the exits are read at the moment of leaving. The
    // marker in front is skipped without ending the search, and the second entry is used: z = 5 -
    // 2.2 = 2.8.
    car->exits = {{0, -1, 0}, {2.2f, 1.1f, 0}};
    const Vector3 exit = ExitWorld(1);
    GetOut();
    EXPECT_FALSE(character->isInVehicle);
    EXPECT_NEAR(character->transform()->position().z, exit.z, 0.02f);
}

TEST_F(VehicleTest, TheCarBlowingUpWithThePlayerInsideKillsThePlayer) {
    GetIn();
    // The character dies through its connection to the car's killed signal, with no frame needed
    // in between.
    car->Kill("Player", "CarExplosion");
    EXPECT_EQ(character->health, 0);
    EXPECT_EQ(Count(GameEvent::PlayerDied), 1);
    // The connection is already gone when Kill returns, so the handler is dropped while the car's
    // death is being handled.
    EXPECT_EQ(car->killed.Count(), 0u);
}

TEST_F(VehicleTest, ACharacterDestroyedInTheCarNoLongerHearsItBlowUp) {
    GetIn();
    // Getting in adds one connection. Checked first, so that the zero below proves a removal and
    // not a connection that was never made.
    ASSERT_EQ(car->killed.Count(), 1u);
    Engine::Object::Destroy(character->gameObject());
    Frames(1);
    EXPECT_EQ(car->killed.Count(), 0u);
    // A connection left behind would call into the destroyed character here.
    car->Kill("Player", "CarExplosion");
    EXPECT_EQ(Count(GameEvent::PlayerDied), 0);
}

TEST_F(VehicleTest, AJumpCutShortByTheCarDoesNotHoldTheCharacter) {
    EventSystem::CallEvent(GameEvent::JumpPressed);
    // Long enough to be in mid-jump, which the assertion confirms. Without it the test could pass
    // with no jump to interrupt.
    Frames(20);
    ASSERT_TRUE(character->isJumping);
    GetIn();
    EXPECT_FALSE(character->isJumping);
    GetOut();
    RunSeconds(0.5);
    const Vector3 before = character->transform()->position();
    // Walking is the real check: a leftover jump state could keep the character from answering the
    // stick even with the flag cleared.
    Stick({0, 1});
    RunSeconds(0.5);
    EXPECT_GT(Vector3::Distance(character->transform()->position(), before), 1);
}

namespace {

class JetPackTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // Takes over the lookup of each key. The stub key gives a template built in memory with
        // little more than a name, while other keys still load from the template files, which the
        // character needs.
        Engine::Templates::SetResolver([](const std::string& key) -> std::shared_ptr<Engine::Template> {
            if (key == "TestJetPack") return Engine::Template::FromJson({{"name", "JetPackDevice"}}, key);
            return Engine::Template::LoadFile(Engine::ContentPath("templates/" + key + ".json"));
        });
    }
    void TearDown() override {
        CharacterTest::TearDown();
        // Removed only after the base teardown, so the lookup stays in place while the fixture
        // takes its objects down.
        Engine::Templates::SetResolver(nullptr);
    }
    // Spawns without input so that the prefab key can be set before possession. Items the
    // character should own from the start must be in the inventory before this call, because
    // possession decides whether the toggle shows.
    PlayerCharacter* SpawnWithJetPack() {
        PlayerCharacter* c = Spawn({0, 0, 0}, false);
        c->jetPackPrefab.key = "TestJetPack";
        EventSystem::CallEvent(GameEvent::PossessControllable, PossessControllableEventArgs(c, false, true));
        Frames(1);
        return c;
    }
    // Keeps just the show and hide events, in order. Comparing the whole list also proves that no
    // extra show or hide came in between.
    std::vector<std::string> ToggleEvents() const {
        std::vector<std::string> out;
        for (const auto& r : raised)
            if (r == OtherGameEvents::ShowUiElement || r == OtherGameEvents::HideUiElement) out.push_back(r);
        return out;
    }
};

}  // namespace

TEST_F(JetPackTest, AnOwnedJetPackShowsItsToggleAndEquipsOnTheBack) {
    EquipmentManager::AddTemporaryItem("JetPack", 1);
    PlayerCharacter* c = SpawnWithJetPack();
    EXPECT_TRUE(c->jetPackToggleEnabled);
    EXPECT_EQ(ToggleEvents(), std::vector<std::string>{"ShowUiElement"});

    EventSystem::CallEvent(GameEvent::EquipJetPack);
    EventSystem::CallEvent(GameEvent::EquipJetPack);  // a second press brings no second device
    ASSERT_TRUE(c->isJetPackEquipped);
    EXPECT_EQ(Count(GameEvent::JetPackEquipped), 1);
    EXPECT_EQ(c->spawnedJetPack->transform()->parent(), c->jetPackHolder.Get());

    // The start of a mission takes the device off at once, but its object leaves the holder only
    // later, so a frame runs before the children are counted.
    EventSystem::CallEvent(OtherGameEvents::MissionStarted);
    EXPECT_FALSE(c->isJetPackEquipped);
    EXPECT_EQ(Count(GameEvent::JetPackUnEquipped), 1);
    Frames(1);
    EXPECT_EQ(c->jetPackHolder->childCount(), 0);
}

TEST_F(JetPackTest, BuyingTheJetPackShowsTheToggle) {
    PlayerCharacter* c = SpawnWithJetPack();
    EXPECT_FALSE(c->jetPackToggleEnabled);
    // Same category and amount as the purchase below, so the item name alone must make the
    // difference.
    EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs("Equipment", "Grenade", 1));
    EXPECT_FALSE(c->jetPackToggleEnabled);
    EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs("Equipment", "JetPack", 1));
    EXPECT_TRUE(c->jetPackToggleEnabled);
}

TEST_F(JetPackTest, AMissionBlockHidesTheToggleUntilItEndsEvenAcrossAReturnFromACar) {
    EquipmentManager::AddItem("JetPack", 1);
    PlayerCharacter* c = SpawnWithJetPack();
    EventSystem::CallEvent(GameEvent::EquipJetPack);
    // The block does two things at once: it hides the toggle and takes off a jet pack that is
    // already worn.
    EventSystem::CallEvent(GameEvent::BlockJetPack);
    EXPECT_TRUE(c->jetPackBlocked);
    EXPECT_FALSE(c->jetPackToggleEnabled);
    EXPECT_FALSE(c->isJetPackEquipped);

    // Losing and regaining input (a car ride) keeps the block.
    c->Unpossessed();
    // The jet pack is still owned, so possession would normally bring the toggle back. It stays
    // hidden because the block outranks ownership.
    c->Possessed();
    EXPECT_FALSE(c->jetPackToggleEnabled);

    EventSystem::CallEvent(GameEvent::UnBlockJetPack);
    EXPECT_FALSE(c->jetPackBlocked);
    EXPECT_TRUE(c->jetPackToggleEnabled);
}

TEST_F(JetPackTest, GettingIntoACarTakesTheJetPackOff) {
    EquipmentManager::AddItem("JetPack", 1);
    PlayerCharacter* c = SpawnWithJetPack();
    EventSystem::CallEvent(GameEvent::EquipJetPack);
    // A bare car without colliders or exits is enough, since the test never gets out.
    auto* car = GameflowTest::FakeControllable::Create<TestCar>("Car");
    EventSystem::CallEvent(GameEvent::PossessControllable, PossessControllableEventArgs(car, false, false));
    Frames(2);
    EXPECT_TRUE(c->isInVehicle);
    EXPECT_FALSE(c->isJetPackEquipped);
    // The jet pack is still in the inventory, so the toggle is hidden because of the ride and not
    // for lack of the item.
    EXPECT_FALSE(c->jetPackToggleEnabled);
}
