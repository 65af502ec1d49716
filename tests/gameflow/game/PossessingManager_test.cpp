/*
 * Checks how control passes from one controllable to the next, with camera, audio listener, input
 * and vehicle state moving together. Nothing here answers fade requests by itself: the tests raise
 * ScreenFaded and ScreenUnFaded, so they can hold a hand-over halfway and look at it. An observer
 * records a chosen set of event names whose order is compared, and counters on the fake
 * controllables show which of them was possessed, released or updated.
 */
#include "gameflow/game/PossessingManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/helpers/ScreenHelper.h"
#include "gameflow/game/Player.h"
#include "gameflow/input/InputSystem.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/support/TestRuntime.h"

using GameflowTest::FakeControllable;
using GameflowTest::FakeVehicle;
using Keltra::Events::EventSystem;
using Keltra::Input::InputSystem;

namespace {

using Names = std::vector<std::string>;

class PossessionTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Storage::SetPersistentRoot(dir.path());
        // No test here restarts the process, so the preferences can stay in memory; TearDown
        // reopens the regular store.
        Engine::Preferences::UseInMemoryStore();
        // The registry and the input system are in place before the manager, because a hand-over
        // sets the current camera and vehicle in the one and switches the other off and on.
        Player::Init(true);
        Engine::GameObject::Create("InputSystem")->AddComponent<InputSystem>();
        manager = Engine::GameObject::Create("PossessingManager")->AddComponent<PossessingManager>();
        // Keeps just the names listed. PossessControllable and PlayerDied, which the tests raise
        // themselves, are left out, so the expected lists hold the manager's reactions and the
        // fade answers.
        observer = EventSystem::AddRaiseObserver([this](std::string_view name) {
            for (const char* watched :
                 {GameEvent::UnPossessControllable, GameEvent::LeftVehicle, GameEvent::EnteredVehicle,
                  GameEvent::PossessedControllable, GameEvent::FadeScreen, GameEvent::UnFadeScreen,
                  GameEvent::ScreenFaded, GameEvent::RespawnPlayer})
                if (name == watched) raised.emplace_back(name);
        });
    }
    void TearDown() override {
        EventSystem::RemoveRaiseObserver(observer);
        RuntimeTest::TearDown();
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
    }

    // With the defaults a request fades the screen and gives way to a hand-over in progress.
    // Spawns pass true for the override.
    static void Request(IControllable* controllable, bool disableFading = false,
                        bool overrideInProgress = false) {
        EventSystem::CallEvent(GameEvent::PossessControllable,
                               PossessControllableEventArgs(controllable, disableFading, overrideInProgress));
    }
    // The fader finishing its fade-out; the waiting routine goes on in the next frame.
    void FadeCompletes() {
        EventSystem::CallEvent(GameEvent::ScreenFaded);
        Frames(1);
    }
    void UnFadeCompletes() { EventSystem::CallEvent(GameEvent::ScreenUnFaded); }

    // The game manager's first spawn, then a clean slate of recorded events.
    FakeControllable* SpawnCharacter(const std::string& name = "Character") {
        auto* character = FakeControllable::Create(name);
        // When nothing is possessed yet this takes effect inside the call, so no fade has to be
        // completed and no frame run.
        Request(character, false, true);
        raised.clear();
        return character;
    }
    // Into the car through the whole hand-over.
    FakeVehicle* EnterCar() {
        // Needs a possessed character beforehand, as otherwise there is no fade to complete. It
        // leaves the car possessed, the screen clear and the list empty.
        auto* car = FakeControllable::Create<FakeVehicle>("Car");
        Request(car);
        FadeCompletes();
        UnFadeCompletes();
        raised.clear();
        return car;
    }

    TestSupport::TempDir dir;
    PossessingManager* manager = nullptr;
    int observer = 0;
    Names raised;
};

}  // namespace

TEST_F(PossessionTest, TheFirstSpawnIsPossessedAtOnceWithoutFade) {
    // The screen went dark for the loading screen before the spawn.
    ScreenHelper::Fade();
    // Stands in for the fader's answer, so the screen counts as faded when the spawn comes.
    EventSystem::CallEvent(GameEvent::ScreenFaded);
    raised.clear();
    auto* character = FakeControllable::Create("Character");
    Request(character, false, true);
    // Checked before a frame has run: possession is complete inside the request, and the dark
    // screen is asked to clear.
    EXPECT_EQ(raised, (Names{"PossessedControllable", "UnFadeScreen"}));
    EXPECT_EQ(character->possessedCalls, 1);
    EXPECT_TRUE(character->CameraObject()->activeSelf());
    EXPECT_TRUE(character->Listener()->enabled());
    EXPECT_EQ(Player::currentCamera.Get(), character->camera);
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), character);
    EXPECT_FALSE(PossessingManager::PossessingInProgress());
    EXPECT_TRUE(InputSystem::IsInputEnabled());
    EXPECT_EQ(InputSystem::ControlledObject(), character);
    Frames(3);
    // The input system updates the object it controls once per frame, so three frames give three
    // calls.
    EXPECT_EQ(character->frameUpdates, 3);
}

TEST_F(PossessionTest, GettingIntoACarHandsCameraListenerAndInputOver) {
    auto* character = SpawnCharacter();
    // A pose unlike the default one, so a match on the transition camera shows that it was really
    // copied.
    character->camera->transform()->SetPositionAndRotation({1, 2, 3}, Engine::Quaternion::Euler(10, 20, 0));
    auto* car = FakeControllable::Create<FakeVehicle>("Car");
    Request(car);

    // The transition camera shows the character camera's view while the screen fades.
    Engine::GameObject* transition = PossessingManager::TransitionCameraObject();
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->transform()->position(), Engine::Vector3(1, 2, 3));
    // Compared by angle, since a copied rotation may differ by rounding.
    EXPECT_LT(
        Engine::Quaternion::Angle(transition->transform()->rotation(), Engine::Quaternion::Euler(10, 20, 0)),
        0.01f);
    EXPECT_EQ(Player::currentCamera.Get(), transition->GetComponent<Engine::Camera>());
    EXPECT_FALSE(character->CameraObject()->activeSelf());
    EXPECT_FALSE(character->Listener()->enabled());
    EXPECT_FALSE(InputSystem::IsInputEnabled());
    EXPECT_TRUE(PossessingManager::PossessingInProgress());
    EXPECT_EQ(raised, Names{"FadeScreen"});
    // Without ScreenFaded the hand-over must stay where it is, however many frames pass.
    Frames(5);
    EXPECT_EQ(car->possessedCalls, 0);
    EXPECT_EQ(character->frameUpdates, 1) << "one last zero update as input went off, then none";
    EXPECT_EQ(character->lastMovement, Engine::Vector2::zero());

    FadeCompletes();
    // The release comes after ScreenFaded, so the swap happens in the dark. EnteredVehicle
    // precedes PossessedControllable, so the vehicle event is out before the possession is
    // announced.
    EXPECT_EQ(raised, (Names{"FadeScreen", "ScreenFaded", "UnPossessControllable", "EnteredVehicle",
                             "PossessedControllable", "UnFadeScreen"}));
    EXPECT_EQ(character->unpossessedCalls, 1);
    EXPECT_EQ(car->possessedCalls, 1);
    EXPECT_TRUE(car->CameraObject()->activeSelf());
    EXPECT_TRUE(car->Listener()->enabled());
    EXPECT_EQ(Player::currentCamera.Get(), car->camera);
    EXPECT_TRUE(Player::IsInVehicle());
    EXPECT_EQ(Player::currentVehicle.Get(), static_cast<Keltra::Vehicles::IVehicle*>(car));
    EXPECT_EQ(PossessingManager::TransitionCameraObject(), nullptr);
    EXPECT_TRUE(InputSystem::IsInputEnabled());
    // From here the updates go to the car alone: four for four frames, while the character stays
    // at the one it got when input went off.
    Frames(4);
    EXPECT_EQ(car->frameUpdates, 4);
    EXPECT_EQ(character->frameUpdates, 1);
    EXPECT_EQ(Engine::GameObject::Find("TransitionCamera"), nullptr);

    // And out again.
    UnFadeCompletes();
    raised.clear();
    Request(character);
    FadeCompletes();
    // Getting out is an ordinary request for the character. LeftVehicle takes the place of
    // EnteredVehicle, because the new controllable is not a vehicle.
    EXPECT_EQ(raised, (Names{"FadeScreen", "ScreenFaded", "UnPossessControllable", "LeftVehicle",
                             "PossessedControllable", "UnFadeScreen"}));
    EXPECT_EQ(car->unpossessedCalls, 1);
    EXPECT_FALSE(car->CameraObject()->activeSelf());
    EXPECT_TRUE(character->CameraObject()->activeSelf());
    EXPECT_FALSE(Player::IsInVehicle());
    EXPECT_EQ(Player::currentVehicle.Get(), nullptr);
    EXPECT_EQ(InputSystem::ControlledObject(), character);
}

TEST_F(PossessionTest, RepeatedAndConcurrentRequestsFollowTheOverrideRule) {
    auto* character = SpawnCharacter();
    Request(character);
    EXPECT_TRUE(raised.empty()) << "already possessed";

    auto* car = FakeControllable::Create<FakeVehicle>("Car");
    auto* other = FakeControllable::Create<FakeVehicle>("OtherCar");
    auto* spawned = FakeControllable::Create("Spawned");
    // This hand-over stays open, as nobody has answered its fade yet.
    Request(car);
    Request(other);
    EXPECT_EQ(raised, Names{"FadeScreen"}) << "a request during a hand-over is dropped";

    // The override wins, and the hand-over it interrupted does not finish afterwards.
    Request(spawned, false, true);
    // The answer that the interrupted hand-over was waiting for now arrives. The frames after it
    // would let that hand-over finish if it were still alive.
    FadeCompletes();
    Frames(5);
    EXPECT_EQ(spawned->possessedCalls, 1);
    EXPECT_EQ(car->possessedCalls + other->possessedCalls, 0);
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), spawned);
    EXPECT_EQ(InputSystem::ControlledObject(), spawned);
    // One release in total: the abandoned hand-over must not release the character a second time.
    EXPECT_EQ(character->unpossessedCalls, 1);
    EXPECT_FALSE(PossessingManager::PossessingInProgress());
}

TEST_F(PossessionTest, DeathInACarEndsInARespawnThatLeavesTheVehicle) {
    SpawnCharacter();
    auto* car = EnterCar();
    // Gives the car's camera a place of its own, so the transition camera's position shows where
    // it was taken from.
    car->camera->transform()->SetPosition({5, 1, 0});
    EventSystem::CallEvent(GameEvent::PlayerDied);
    // A death releases the car at once and then fades, whereas a hand-over waits for the dark
    // before it releases anything.
    EXPECT_EQ(raised, (Names{"UnPossessControllable", "FadeScreen"}));
    EXPECT_EQ(car->unpossessedCalls, 1);
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), nullptr);
    EXPECT_FALSE(InputSystem::IsInputEnabled());
    ASSERT_NE(PossessingManager::TransitionCameraObject(), nullptr);
    EXPECT_EQ(PossessingManager::TransitionCameraObject()->transform()->position(), Engine::Vector3(5, 1, 0));
    Frames(3);
    // The respawn must not be asked for until the screen is dark.
    EXPECT_EQ(raised.size(), 2u);

    FadeCompletes();
    EXPECT_EQ(raised, (Names{"UnPossessControllable", "FadeScreen", "ScreenFaded", "RespawnPlayer"}));
    // Input comes back on although nothing is possessed yet.
    EXPECT_TRUE(InputSystem::IsInputEnabled());
    EXPECT_EQ(PossessingManager::TransitionCameraObject(), nullptr);

    // The game manager's respawn: nothing to release, so no fade; the registry leaves the dead car.
    raised.clear();
    auto* respawned = FakeControllable::Create("Respawned");
    Request(respawned, false, true);
    // The car was already released at the death, so UnPossessControllable does not appear again.
    // LeftVehicle is raised only now, when a controllable that is not a vehicle takes over.
    EXPECT_EQ(raised, (Names{"LeftVehicle", "PossessedControllable", "UnFadeScreen"}));
    EXPECT_FALSE(Player::IsInVehicle());
    EXPECT_EQ(Player::currentCamera.Get(), respawned->camera);
}

TEST_F(PossessionTest, HandOversGiveUpWithInputOnWhenThereIsNothingToTakeOrRelease) {
    // A controllable without a camera.
    auto* blind = FakeControllable::Create("Blind", false);
    // The request is given up before anything is touched: no event is raised and input stays on.
    Request(blind, false, true);
    EXPECT_EQ(blind->possessedCalls, 0);
    EXPECT_TRUE(InputSystem::IsInputEnabled());
    EXPECT_FALSE(PossessingManager::PossessingInProgress());
    EXPECT_TRUE(raised.empty());

    // The old controllable released while the screen fades.
    SpawnCharacter();
    auto* car = FakeControllable::Create<FakeVehicle>("Car");
    Request(car);
    // Releases the character in the middle of the fade, so the hand-over finds nobody to take over
    // from when it goes on.
    EventSystem::CallEvent(GameEvent::UnPossessControllable,
                           PossessControllableEventArgs(nullptr, false, false));
    FadeCompletes();
    EXPECT_EQ(car->possessedCalls, 0);
    EXPECT_TRUE(InputSystem::IsInputEnabled());
    EXPECT_FALSE(PossessingManager::PossessingInProgress());
    // Neither PossessedControllable nor UnFadeScreen follows, which shows that the hand-over ended
    // after the fade.
    EXPECT_EQ(raised, (Names{"FadeScreen", "UnPossessControllable", "ScreenFaded"}));
    EXPECT_NE(PossessingManager::TransitionCameraObject(), nullptr) << "the transition camera stays";
}

TEST_F(PossessionTest, ASceneLoadForgetsThePossessedWithoutReleasingIt) {
    auto* character = SpawnCharacter();
    // There is no game manager in this fixture, so the possessing manager has to react to the load
    // request by itself.
    EventSystem::CallEvent(GameEvent::LoadGameScene, Keltra::Events::EventArgs<std::string>("NewCity"));
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), nullptr);
    // The reference is dropped without a call on the character, whose scene is about to be
    // replaced.
    EXPECT_EQ(character->unpossessedCalls, 0);
}

TEST_F(PossessionTest, ASecondManagerDestroysItself) {
    Engine::GameObject::Create("Second")->AddComponent<PossessingManager>();
    Frames(1);
    EXPECT_EQ(Engine::GameObject::Find("Second"), nullptr);
    EXPECT_EQ(PossessingManager::Instance(), manager);
    // With the first manager gone as well, no listener may be left for either event. A
    // registration left behind by the second one would show here.
    Engine::Object::Destroy(manager->gameObject());
    Frames(1);
    EXPECT_FALSE(EventSystem::HasEventListeners(GameEvent::PossessControllable));
    EXPECT_FALSE(EventSystem::HasEventListeners(GameEvent::PlayerDied));
}
