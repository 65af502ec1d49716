/*
 * Runs small scene components inside a live frame and physics loop: trigger volumes, a
 * collision-to-event caller, a tip picker, a mission unlock and an animation starter. The two
 * trigger tests share one path: a body waiting near z -20 is set into a zone at z 10 and out
 * again, twice, and the events gathered in `raised` are counted. Frames are run between steps so
 * that start-up, contacts and destruction take effect before the next check. Player and progress
 * state is static, so the tests that change it also put it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "framework/events/OtherGameEvents.h"
#include "gameflow/game/AirfieldMissionsUnlock.h"
#include "gameflow/game/AnimationSelector.h"
#include "gameflow/game/CollisionEventCaller.h"
#include "gameflow/game/IAirfieldProgress.h"
#include "gameflow/game/MissionInfoTrigger.h"
#include "gameflow/game/TipsAndTrickInfo.h"
#include "gameflow/game/TriggerSceneLoader.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Keltra::Events::EventSystem;

namespace {

// Volumes a few units ahead of a player standing at the origin; bodies are moved into them.
class SceneScriptsTest : public PlayerTest::CharacterTest {
protected:
    // Has only a collider and a body, so nothing marks it as a player or a vehicle. The body is
    // left dynamic because the collision test needs it to fall; EnterTwice sets the position
    // outright, so a little falling between steps does not matter.
    static Engine::GameObject* Ball(Engine::Vector3 at) {
        Engine::GameObject* go = Engine::GameObject::Create("Ball");
        go->transform()->SetPosition(at);
        go->AddComponent<Engine::SphereCollider>()->SetRadius(0.3f);
        go->AddComponent<Engine::Rigidbody>();
        return go;
    }
    // A car-sized kinematic body through the vehicle contract.
    static GameflowTest::FakeVehicle* Car(Engine::Vector3 at) {
        auto* car = GameflowTest::FakeVehicle::Create<GameflowTest::FakeVehicle>("Car", false);
        car->transform()->SetPosition(at);
        car->gameObject()->AddComponent<Engine::BoxCollider>()->SetSize({1.5f, 1, 3});
        car->gameObject()->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        return car;
    }
    // Moves `what` into the volume at `at` and back out, twice.
    void EnterTwice(Engine::Transform* what, Engine::Vector3 at) {
        // Thirty units from the zones at z 10, far more than their size, so every return is a full
        // exit. The second round is then a new entry and not one long overlap, which is what puts
        // once-only firing to the test.
        const Engine::Vector3 away{0, 0.5f, -20};
        for (int i = 0; i < 2; ++i) {
            what->SetPosition(at);
            // The overlap has to last for some frames, or physics could miss a body that is moved
            // in and straight out again.
            Frames(3);
            what->SetPosition(away);
            Frames(3);
        }
    }
};

TEST_F(SceneScriptsTest, MissionInfoFiresOnceForThePlayerOnFootOrInHisCarOnly) {
    enum class Who { Body, Walker, PlayersCar, OtherCar };
    struct Case {
        Who who;
        int expected;
    };
    PlayerCharacter* character = Spawn({0, 0, -20});
    for (const Case c :
         {Case{Who::Body, 0}, Case{Who::OtherCar, 0}, Case{Who::Walker, 1}, Case{Who::PlayersCar, 1}}) {
        // Each case gets its own zone. The component fires once, so a zone used up by the walker
        // would give a wrong 0 for the player's car.
        Engine::GameObject* zone = Box("Hint", {0, 1, 10}, {4, 2, 2}, true);
        zone->AddComponent<MissionInfoTrigger>()->missionInfoText = "Go";
        Frames(1);
        raised.clear();
        Engine::Transform* moved = character->transform();
        if (c.who == Who::Body) moved = Ball({0, 5, -20})->transform();
        if (c.who == Who::OtherCar || c.who == Who::PlayersCar) {
            GameflowTest::FakeVehicle* car = Car({5, 0.5f, -20});
            moved = car->transform();
            // Both car cases use the same car and the same path; only these two static fields tell
            // them apart. They are set directly, without going through a possession.
            if (c.who == Who::PlayersCar) {
                Player::isInVehicle = true;
                Player::currentVehicle = static_cast<Keltra::Vehicles::IVehicle*>(car);
            }
        }
        Frames(1);
        EnterTwice(moved, {0, 1, 10});
        EXPECT_EQ(Count(OtherGameEvents::ShowMissionInfo), c.expected) << static_cast<int>(c.who);
        // Cleared before the car is destroyed, so that the next case starts on foot and the player
        // state does not refer to a vehicle that is gone.
        Player::isInVehicle = false;
        Player::currentVehicle = nullptr;
        // For the walker, `moved` is the shared character itself, whose transform the next case
        // still reads, so only balls and cars are removed.
        if (moved != character->transform()) Engine::Object::Destroy(moved->gameObject());
        Engine::Object::Destroy(zone);
        Frames(1);
    }
}

TEST_F(SceneScriptsTest, ASceneLoaderEnteredTwiceAsksForOneLoad) {
    PlayerCharacter* character = Spawn({0, 0, -20});
    Engine::GameObject* door = Box("Door", {0, 1, 10}, {4, 2, 2}, true);
    door->AddComponent<TriggerSceneLoader>()->sceneName = "TestScene";
    Frames(1);
    Engine::GameObject* ball = Ball({0, 5, -20});
    // The ball goes first for a reason: its two passes must neither ask for a load nor use up the
    // single request that the character's two passes then produce.
    EnterTwice(ball->transform(), {0, 1, 10});
    EXPECT_EQ(Count(GameEvent::LoadGameScene), 0);
    EnterTwice(character->transform(), {0, 0, 10});
    EXPECT_EQ(Count(GameEvent::LoadGameScene), 1);
}

TEST_F(SceneScriptsTest, CollisionCallerRaisesForTheKindsItReactsTo) {
    struct Case {
        bool reactToTrigger, reactToCollision, trigger;
        bool raises;
    };
    // All eight combinations of the three flags. A row raises when the flag for the bell's own
    // kind is set: {true, false, false, false} reacts to triggers only while the bell is solid, so
    // the ball lands on it and nothing is raised.
    const Case cases[] = {
        {true, true, false, true},    {true, true, true, true},    {true, false, false, false},
        {true, false, true, true},    {false, true, false, true},  {false, true, true, false},
        {false, false, false, false}, {false, false, true, false},
    };
    for (const Case& c : cases) {
        Engine::GameObject* bell = Box("Bell", {0, 0.5f, 10}, {2, 1, 2}, c.trigger);
        auto* caller = bell->AddComponent<CollisionEventCaller>();
        caller->eventName = "BellRang";
        caller->reactToTrigger = c.reactToTrigger;
        caller->reactToCollision = c.reactToCollision;
        Frames(1);
        raised.clear();
        Engine::GameObject* ball = Ball({0, 3, 10});  // falls onto (or into) the bell
        RunSeconds(1.5);
        // Tested as more than zero instead of an exact count, so a ball that touches the bell more
        // than once still passes.
        EXPECT_EQ(Count("BellRang") > 0, c.raises)
            << c.reactToTrigger << c.reactToCollision << (c.trigger ? " trigger" : " contact");
        Engine::Object::Destroy(ball);
        Engine::Object::Destroy(bell);
        Frames(1);
    }
}

TEST_F(SceneScriptsTest, TipsShowOneChildAfterEachEnable) {
    // A fixed seed keeps random picks the same from run to run.
    Engine::Random::InitState(3);
    Engine::GameObject* tips = Engine::GameObject::Create("Tips");
    for (int i = 0; i < 3; ++i) Engine::GameObject::Create("Tip" + std::to_string(i), tips->transform());
    tips->AddComponent<TipsAndTrickInfo>();
    for (int round = 0; round < 6; ++round) {
        // Adds up the active flags of the three children. Round 0 comes before any re-enable and
        // no frame has run, so adding the component must already have left just one child showing.
        int shown = 0;
        for (Engine::Transform* child : tips->transform()->children())
            shown += child->gameObject()->activeSelf();
        EXPECT_EQ(shown, 1) << round;
        tips->SetActive(false);
        tips->SetActive(true);
    }
    // No children: nothing to show, nothing breaks.
    Engine::GameObject::Create("NoTips")->AddComponent<TipsAndTrickInfo>();
    Frames(1);
}

// The test keeps one of these registered and changes `index` between events. It starts at -1, the
// same answer LastCompletedIndex gives while nothing is registered.
class FakeAirfieldProgress : public IAirfieldProgress {
public:
    int index = -1;
    int LastCompletedMissionIndex() override { return index; }
};

TEST_F(SceneScriptsTest, AirfieldUnlockShowsItsObjectAtTheThreshold) {
    FakeAirfieldProgress progress;
    EXPECT_EQ(IAirfieldProgress::LastCompletedIndex(), -1);
    IAirfieldProgress::Register(&progress);
    struct Case {
        int indexAtStart;
        bool disableBeforeCompletion;
        bool shownAtStart, shownAfter;
    };
    // The threshold is 3. Starting at 3 or 4 shows the reward at once. Starting at 1 keeps it
    // hidden through the event at 2 and shows it at 3. In the last case the holder is switched off
    // first, so the event at 3 finds nobody listening and the reward stays hidden.
    for (const Case c : {Case{3, false, true, true}, Case{4, false, true, true}, Case{1, false, false, true},
                         Case{1, true, false, false}}) {
        progress.index = c.indexAtStart;
        Engine::GameObject* holder = Engine::GameObject::Create("Unlock");
        // The holder is inactive while the component is added, so the threshold and the target are
        // filled in before activation runs its start-up code. The reward is checked right after
        // SetActive(true), with no frame in between.
        holder->SetActive(false);
        Engine::GameObject* reward = Engine::GameObject::Create("Reward");
        reward->SetActive(false);
        auto* unlock = holder->AddComponent<AirfieldMissionsUnlock>();
        unlock->completedMissions = 3;
        unlock->objectToActivate = reward;
        holder->SetActive(true);
        EXPECT_EQ(reward->activeSelf(), c.shownAtStart) << c.indexAtStart;
        if (c.disableBeforeCompletion) holder->SetActive(false);
        // The event alone must not unlock anything: at 2, one below the threshold, the reward
        // keeps the state it started with.
        progress.index = 2;
        EventSystem::CallEvent(OtherGameEvents::MissionCompleted);
        EXPECT_EQ(reward->activeSelf(), c.shownAtStart);
        progress.index = 3;
        EventSystem::CallEvent(OtherGameEvents::MissionCompleted);
        EXPECT_EQ(reward->activeSelf(), c.shownAfter) << c.indexAtStart;
        // No case may still be listening here: the first two had nothing to wait for, the third
        // has just unlocked and the fourth was disabled.
        EXPECT_FALSE(unlock->listening());
        Engine::Object::Destroy(holder);
        Engine::Object::Destroy(reward);
        Frames(1);
    }
    // The registry points at a local object, so it has to let go before the test returns.
    IAirfieldProgress::Unregister(&progress);
    EXPECT_EQ(IAirfieldProgress::LastCompletedIndex(), -1);
}

TEST_F(SceneScriptsTest, AnimationSelectorPlaysItsStateWhenStarted) {
    Engine::GameObject* prop = Engine::GameObject::Create("Prop");
    auto* animator = prop->AddComponent<Engine::Animator>();
    animator->SetController(Engine::AnimatorController::FromJson(Engine::Json::parse(R"({"layers": [{
        "name": "Base", "defaultState": "Idle",
        "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Pose", "length": 1, "loop": true}]}]})")));
    auto* selector = prop->AddComponent<WeaponSetScene::AnimationSelector>();
    // Set before the first frame, in time for the selector's start. Idle is the default state, so
    // Pose can only be current if the selector played it, and the selector must find the animator
    // on its own object because none is assigned here.
    selector->animationName = "Pose";
    Frames(2);
    EXPECT_EQ(selector->animator.Get(), animator);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Pose"));
}

}  // namespace
