/*
 * Checks the "tp" console command and the "GoTo" point that direction events add to the manager's
 * list. Commands run through the real console and targets arrive as events, so registration and
 * removal of both are covered. A teleport looks up the named point, then moves the character, or
 * the current vehicle when the player is in one. The manager is made after the character fixture
 * is up, and the tests spawn the character themselves.
 */
#include "gameflow/spawning/TeleportManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/logs/CommandConsole.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Keltra::Commands::CommandConsole;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Spawning::TeleportManager;

namespace {

void ExpectAt(const Engine::Transform* t, Engine::Vector3 expected, float tolerance = 1e-3f) {
    const Engine::Vector3 p = t->position();
    EXPECT_NEAR(p.x, expected.x, tolerance);
    EXPECT_NEAR(p.y, expected.y, tolerance);
    EXPECT_NEAR(p.z, expected.z, tolerance);
}

// A manager from scene data with "Roof" at (12, 4, -12) and "Lane" at (20, 0, -20).
class TeleportTest : public PlayerTest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        auto t = Engine::Template::FromJson(Engine::Json::parse(R"({"name": "Teleports", "components": [
            {"type": "TeleportManager", "teleportationPoints": [
              {"name": "Roof", "position": [12, 4, -12]}, {"name": "Lane", "position": [20, 0, -20]}]}]})"));
        manager = Engine::Instantiate(*t)->GetComponent<TeleportManager>();
    }
    static void Tp(const std::string& line) { CommandConsole::ProcessCommand(line); }
    // The payload type matters: a Vector3 sets a fixed place, a Transform sets a point that
    // follows its object.
    static void SetTarget(Engine::Vector3 position) {
        EventSystem::CallEvent(GameEvent::DirectionSetTarget, EventArgs<Engine::Vector3>(position));
    }

    TeleportManager* manager = nullptr;
};

TEST_F(TeleportTest, NothingHappensWithoutANameAKnownPointOrACharacter) {
    Tp("tp Roof");  // no character yet
    PlayerCharacter* character = Spawn({1, 0, 1});
    // The baseline is taken after spawning, so the two commands below are measured against where
    // the character really stands.
    const Engine::Vector3 start = character->transform()->position();
    Tp("tp");
    Tp("tp Attic");
    ExpectAt(character->transform(), start);
}

TEST_F(TeleportTest, OnFootTheCharacterLandsOneUnitAboveAndItsBodyFollows) {
    PlayerCharacter* character = Spawn();
    Tp("tp Roof");
    ExpectAt(character->transform(), {12, 5, -12});
    // The physics body went with it: a frame later it is still there, falling, not back at the origin.
    Frames(1);
    // The wider tolerance leaves room for one frame of falling from y 5.
    ExpectAt(character->transform(), {12, 5, -12}, 0.05f);
    EXPECT_NEAR(character->GetComponent<Engine::Rigidbody>()->position().x, 12, 1e-3);
}

TEST_F(TeleportTest, InAVehicleTheVehicleMoves) {
    PlayerCharacter* character = Spawn();
    auto* car = GameflowTest::FakeVehicle::Create<GameflowTest::FakeVehicle>("FakeCar", false);
    car->gameObject()->AddComponent<Engine::BoxCollider>()->SetSize({2, 1, 4});
    car->transform()->SetPosition({-5, 0.5f, 0});
    Frames(1);
    // The registry as "EnteredVehicle" leaves it; the fake car does not seat the character.
    Player::isInVehicle = true;
    Player::currentVehicle = static_cast<Keltra::Vehicles::IVehicle*>(car);
    const Engine::Vector3 characterAt = character->transform()->position();
    Tp("tp Lane");
    // Lane lies at y 0 and the car lands at y 1, the same one-unit lift as on foot. The unseated
    // character must stay where it was.
    ExpectAt(car->transform(), {20, 1, -20});
    ExpectAt(character->transform(), characterAt);
}

TEST_F(TeleportTest, AFollowingPointLeadsToItsObjectWhileItExists) {
    PlayerCharacter* character = Spawn();
    Engine::GameObject* marker = Engine::GameObject::Create("Marker");
    marker->transform()->SetPosition({5, 0, 5});
    EventSystem::CallEvent(GameEvent::DirectionSetTarget, EventArgs<Engine::Transform*>(marker->transform()));
    // Moved after the event was sent: landing at (6, 1, 8) and not (5, 1, 5) shows that the
    // position is read when the command runs.
    marker->transform()->SetPosition({6, 0, 8});
    Tp("tp GoTo");
    ExpectAt(character->transform(), {6, 1, 8});

    Engine::Object::Destroy(marker);
    Frames(1);
    // Read again after the frame, since the character may have moved since the teleport.
    const Engine::Vector3 before = character->transform()->position();
    Tp("tp GoTo");
    ExpectAt(character->transform(), before);
}

TEST_F(TeleportTest, ASecondTargetReplacesTheFirstAndAClearRemovesIt) {
    PlayerCharacter* character = Spawn();
    SetTarget({1, 0, 1});
    SetTarget({7, 0, 7});
    EXPECT_EQ(manager->teleportationPoints.size(), 3u);
    // Roof and Lane hold indices 0 and 1, so the target sits at 2. The second call replaces that
    // entry; appending would make four.
    EXPECT_EQ(manager->goToPointIndex, 2);
    Tp("tp GoTo");
    // A fixed target at y 0 ends at y 2, one unit higher than a teleport to a listed or following
    // point at the same height.
    ExpectAt(character->transform(), {7, 2, 7});

    EventSystem::CallEvent(GameEvent::DirectionClearTarget);
    EXPECT_EQ(manager->teleportationPoints.size(), 2u);
    EXPECT_EQ(manager->goToPointIndex, -1);
    // Another kind of payload is no target.
    EventSystem::CallEvent(GameEvent::DirectionSetTarget, EventArgs<std::string>("Home"));
    EXPECT_EQ(manager->teleportationPoints.size(), 2u);
}

TEST_F(TeleportTest, ADestroyedManagerHearsNothingAndTakesTheCommandWithIt) {
    Spawn();
    Engine::Object::Destroy(manager->gameObject());
    Frames(1);
    // Both events are raised with the manager gone, so a handler left subscribed would run on a
    // destroyed object.
    SetTarget({1, 0, 1});
    EventSystem::CallEvent(GameEvent::DirectionClearTarget);
    Engine::ScopedLogCapture log;
    Tp("tp Roof");
    EXPECT_TRUE(log.Contains("unknown command 'tp'"));
}

}  // namespace
