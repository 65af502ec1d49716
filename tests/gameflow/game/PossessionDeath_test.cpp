/*
 * Plays one death through the event system: a spawned character takes possession of a car,
 * PlayerDied is raised, and two frames later the order of raised events, the car's release and the
 * player's static state are checked. A second spawn must then take over possession and end the
 * in-vehicle state. `raised` is cleared after boarding, so the possession events from the setup
 * stay out of the compared sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "gameflow/game/Player.h"
#include "gameflow/game/PossessingManager.h"
#include "gameflow/input/InputSystem.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Keltra::Events::EventSystem;

namespace {

class DeathCar : public GameflowTest::FakeVehicle, public PlayerTest::FakeUnit {
public:
    Engine::Transform* GetShootingTarget() const override { return transform(); }
};

// The death routine with the real character: the fixture's fader completes every fade at once.
class DeathTest : public PlayerTest::CharacterTest {
protected:
    // Keeps the order and any repeats of `raised` but drops unwatched names, so unrelated events
    // cannot upset the comparison. LeftVehicle and PossessedControllable are watched although the
    // test expects neither: an unwanted one then shows up as a mismatch.
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const std::string& name : raised)
            for (const char* watched :
                 {GameEvent::PlayerDied, GameEvent::UnPossessControllable, GameEvent::LeftVehicle,
                  GameEvent::RespawnPlayer, GameEvent::PossessedControllable})
                if (name == watched) out.push_back(name);
        return out;
    }
};

}  // namespace

TEST_F(DeathTest, DyingInACarReleasesItRemovesTheHiddenCharacterAndTheRespawnLeavesTheCar) {
    PlayerCharacter* character = Spawn();
    auto* car = GameflowTest::FakeControllable::Create<DeathCar>("Car");
    EventSystem::CallEvent(GameEvent::PossessControllable, PossessControllableEventArgs(car, false, false));
    Frames(2);
    ASSERT_TRUE(Player::IsInVehicle());
    ASSERT_EQ(PossessingManager::CurrentlyPossessed(), car);
    // A handle instead of the raw pointer, because it can still be asked about the character once
    // that has been destroyed.
    const Engine::Handle<PlayerCharacter> dead(character);
    raised.clear();

    EventSystem::CallEvent(GameEvent::PlayerDied);
    Frames(2);
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"PlayerDied", "UnPossessControllable", "RespawnPlayer"}));
    EXPECT_EQ(car->unpossessedCalls, 1);
    EXPECT_FALSE(dead) << "the character sitting in the car is destroyed";
    EXPECT_FALSE(Player::IsCharacterSet());
    EXPECT_TRUE(Keltra::Input::InputSystem::IsInputEnabled());

    // The game manager answers "RespawnPlayer" with a new character.
    PlayerCharacter* next = Spawn({0, 0, 20});
    EXPECT_FALSE(Player::IsInVehicle());
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), next);
    EXPECT_EQ(Player::currentCharacter.Get(), next);
}
