/*
 * Checks how control passes between a player character and a car: entering, leaving, dying in the
 * car, losing the car and being offered it on foot. Each test starts with one car and one
 * character, triggers a change, runs a few frames and compares the hand-over events with the
 * expected order. The log of raised events is shared, so it is cleared just before the step under
 * test. Besides the events, the tests read who is possessed and what state the car is left in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/vehicles/wheeled/CarFixture.h"
#include "world/props/InteractableCollider.h"

using Engine::Vector3;
using Keltra::Events::EventSystem;
using Keltra::Input::InputSystem;

namespace {

class PossessionTest : public CarTest::CarFixture {
protected:
    // The base set-up has to come first, as the car and the character are spawned into its world.
    // Clearing the log last drops the events that spawning them raised.
    void SetUp() override {
        CarFixture::SetUp();
        car = Sedan({0, 0.05f, 0}, 60.0f);
        character = SpawnCharacter({-8, 0.05f, 0});
        raised.clear();
    }

    WheeledVehicle* car = nullptr;
    PlayerCharacter* character = nullptr;
};

// Picks the events that Sequence keeps from the log. The order here has no effect: results come in
// the order raised, as when "PlayerDied" precedes "UnPossessControllable".
const std::vector<std::string> kHandOver = {
    GameEvent::PossessControllable, GameEvent::UnPossessControllable,  GameEvent::LeftVehicle,
    GameEvent::EnteredVehicle,      GameEvent::InteractableOutOfRange, GameEvent::PossessedControllable,
    GameEvent::PlayerDied,          GameEvent::RespawnPlayer,
};

// The listener is a plain function and cannot capture a test's locals, so it stores the offers
// here. A test must clear the list before using it.
std::vector<Keltra::Interactions::IInteractable*> offered;
void RecordOffer(const Keltra::Events::EventArgs<>* args) {
    using Offer = Keltra::Events::EventArgs<Keltra::Interactions::IInteractable*>;
    if (auto* a = Keltra::Events::ArgsAs<Offer>(args)) offered.push_back(a->value);
}

}  // namespace

TEST_F(PossessionTest, EnteringHandsTheInputToTheCar) {
    int interacted = 0;
    car->OnInteracted.Connect([&](Keltra::Interactions::IInteractable*) { ++interacted; });
    ASSERT_TRUE(car->CanInteract());
    car->Interact();
    Frames(2);
    EXPECT_EQ(interacted, 1);
    EXPECT_EQ(Sequence(kHandOver),
              (std::vector<std::string>{"PossessControllable", "UnPossessControllable", "EnteredVehicle",
                                        "InteractableOutOfRange", "PossessedControllable"}));
    EXPECT_TRUE(car->isPossessed);
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), car);
    EXPECT_TRUE(Player::IsInVehicle());
    EXPECT_EQ(car->GetDriverType(), "Player");
    EXPECT_EQ(car->GetObstacleType(), "Player");
    EXPECT_FALSE(car->aiEnabled);
    EXPECT_FALSE(car->isBraking);
    // The view starts behind the car's own heading: the yaw follows the 60 degrees it was spawned
    // with, within half a degree as the body may settle.
    const Vector3 control = InputSystem::ControllRotation();
    EXPECT_FLOAT_EQ(control.x, 21.0f);
    EXPECT_NEAR(control.y, 60.0f, 0.5f);
    EXPECT_FLOAT_EQ(control.z, 0.0f);
    EXPECT_TRUE(car->GetCamera()->gameObject()->activeSelf());

    // A car already taken refuses and raises nothing.
    raised.clear();
    EXPECT_FALSE(car->CanInteract());
    car->Interact();
    Frames(2);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(interacted, 1);
}

TEST_F(PossessionTest, LeavingBrakesTheCarAndKeepsThePlayerAsItsDriver) {
    car->Interact();
    Frames(2);
    // Steering and throttle together get the car moving and turned, then the stick is let go so
    // that it coasts before the driver leaves.
    Stick({0.5f, 1});
    Frames(30);
    Stick({0, 0});
    Frames(120);
    raised.clear();
    EventSystem::CallEvent(GameEvent::LeaveVehiclePressed);
    Frames(2);
    EXPECT_EQ(Sequence(kHandOver), (std::vector<std::string>{"PossessControllable", "UnPossessControllable",
                                                             "LeftVehicle", "PossessedControllable"}));
    EXPECT_FALSE(car->isPossessed);
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), character);
    // The two types part here: the driver type still names the player after leaving, while the
    // obstacle type is empty once nobody is in the car.
    EXPECT_EQ(car->GetDriverType(), "Player");
    EXPECT_EQ(car->GetObstacleType(), "");
    EXPECT_TRUE(car->isBraking);
    for (auto& wheel : car->wheelControllers) {
        EXPECT_FLOAT_EQ(wheel.physicalWheel->motorTorque, 0.0f);
        EXPECT_FLOAT_EQ(wheel.physicalWheel->brakeTorque, 300.0f);
        EXPECT_FLOAT_EQ(wheel.physicalWheel->steerAngle, 0.0f);
    }
    // The brake buttons belong to the driver only.
    EventSystem::CallEvent(GameEvent::BrakeReleased);
    EXPECT_TRUE(car->isBraking);
    // The brakes need time to stop the car. The character began 8 units off, so being within 5 of
    // it now shows that it was put out beside the car.
    Frames(300);
    EXPECT_LT(std::fabs(car->GetVelocity().magnitude()), 0.05f);
    EXPECT_LT(Vector3::Distance(character->transform()->position(), car->transform()->position()), 5.0f);
}

TEST_F(PossessionTest, AnOverspeedingCarKillsItsDriverWhoRespawns) {
    car->Interact();
    Frames(2);
    ASSERT_TRUE(car->isPossessed);
    // Both objects are destroyed during the test, which leaves the raw pointers dangling. The
    // handles turn false instead and can still be asked.
    const Engine::Handle<PlayerCharacter> driver(character);
    const Engine::Handle<WheeledVehicle> wreck(car);
    int destroyedNotices = 0;
    car->OnDestroyed.Connect([&](Keltra::Vehicles::IVehicle*) { ++destroyedNotices; });
    raised.clear();

    car->rigidbody->SetVelocity({0, 0, 700});
    Frames(2);
    EXPECT_FALSE(wreck);
    EXPECT_EQ(destroyedNotices, 1);
    EXPECT_FALSE(driver);
    // There is no "LeftVehicle" and no "PossessedControllable": death ends the possession without
    // passing control to another character, so nothing is possessed until a new one spawns.
    EXPECT_EQ(Sequence(kHandOver),
              (std::vector<std::string>{"PlayerDied", "UnPossessControllable", "RespawnPlayer"}));
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), nullptr);
    EXPECT_TRUE(InputSystem::IsInputEnabled());

    // The game manager answers "RespawnPlayer" with a new character.
    PlayerCharacter* next = SpawnCharacter({0, 0.05f, 10});
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), next);
    EXPECT_FALSE(Player::IsInVehicle());
}

TEST_F(PossessionTest, DestroyingTheDrivenCarHandsControlBack) {
    car->Interact();
    Frames(2);
    raised.clear();
    Engine::Object::Destroy(car->gameObject());
    Frames(1);
    // Only the release is raised. The car is not left in the usual way, and no character takes
    // over.
    EXPECT_EQ(Sequence(kHandOver), (std::vector<std::string>{"UnPossessControllable"}));
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), nullptr);
}

TEST_F(PossessionTest, TheCarOffersItselfToAPlayerWalkingUp) {
    // Moving the character far off first makes the later move a fresh entry into the car's
    // trigger.
    character->transform()->SetPosition({30, 0.05f, 0});
    Frames(5);
    raised.clear();
    auto* zone = car->GetComponentInChildren<Keltra::Props::InteractableCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(car->triggerColliders.size(), 1u);
    offered.clear();
    EventSystem::RegisterEventListener(GameEvent::InteractableInRange,
                                       Keltra::Events::Listener::Of(&RecordOffer));
    // The point is given in the car's own axes, 2.2 units to its left. With a yaw of 60 degrees
    // that is about -1.1 in x and +1.9 in z from the car.
    character->transform()->SetPosition(car->transform()->TransformPoint({-2.2f, 0.05f, 0}));
    Frames(3);
    EventSystem::UnRegisterEventListener(GameEvent::InteractableInRange,
                                         Keltra::Events::Listener::Of(&RecordOffer));
    // Three frames inside the zone must still give a single offer, since it is made on entry and
    // not repeated while the player stays.
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], car);
    // The car's own trigger never counts as ground under its wheels.
    EXPECT_LT(std::fabs(car->GetVelocity().magnitude()), 0.05f);
}
