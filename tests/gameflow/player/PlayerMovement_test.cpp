#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "gameflow/game/IBar.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Engine::Vector2;
using Engine::Vector3;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Input::InputSystem;
using PlayerTest::CharacterTest;

namespace {

// The HUD's stamina bar.
class TestBar : public Engine::Behaviour, public IBar {
public:
    float value = -1;
    float max = -1;
    int updates = 0;
    void SetBarValue(float v) override {
        value = v;
        ++updates;
    }
    void SetMaxValue(float v) override { max = v; }
};

class MovementTest : public CharacterTest {
protected:
    // Distance walked along the path (not just start to end), over `seconds`.
    float Walk(PlayerCharacter* c, double seconds) {
        float length = 0;
        Vector3 last = c->transform()->position();
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            const Vector3 now = c->transform()->position();
            length += Vector3::Distance({now.x, 0, now.z}, {last.x, 0, last.z});
            last = now;
        }
        return length;
    }
};

}  // namespace

TEST_F(MovementTest, TheStickWalksCameraRelativeAtMoveSpeedTimesItsDeflection) {
    struct Case {
        Vector2 stick;
        float speedFactor;  // of moveSpeed
    };
    const Case cases[] = {{{0, 1}, 1.0f}, {{0, 0.5f}, 0.5f}, {{0.7071f, 0.7071f}, 1.0f}, {{1, 1}, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << "," << c.stick.y);
        PlayerCharacter* character = Spawn();
        Stick(c.stick);
        Frames(2);  // the input reaches the character, which moves from the next fixed step on
        const float walked = Walk(character, 2);
        EXPECT_NEAR(walked, character->moveSpeed * c.speedFactor * 2, 0.1f);
        Stick({0, 0});
        Frames(2);
        Engine::Object::Destroy(character->gameObject());
        Frames(1);
        InputSystem::SetControllRotation({0, 0, 0});
    }
}

TEST_F(MovementTest, WalkingForwardFollowsTheViewAndStopsAtAWall) {
    PlayerCharacter* character = Spawn();
    InputSystem::SetControllRotation({0, 90, 0});  // looking along +X
    Frames(1);
    Box("Wall", {4.5f, 1, 0}, {1, 4, 6});  // its near face at x = 4
    Stick({0, 1});
    RunSeconds(3);
    const Vector3 p = character->transform()->position();
    // Blocked by the wall: the capsule (radius 0.35) rests against its face, not through it.
    EXPECT_NEAR(p.x, 4 - 0.35f, 0.1f);
    EXPECT_NEAR(p.z, 0, 0.05f);
    EXPECT_NEAR(p.y, 0, 0.05f);
    // Facing the way it walks.
    EXPECT_NEAR(Vector3::Angle(character->transform()->forward(), Vector3::right()), 0, 1);
}

TEST_F(MovementTest, SidewaysStickTurnsTheViewThirtyDegreesPerSecond) {
    Spawn();
    Stick({1, 0});
    Frames(1);
    const float before = InputSystem::ControllRotation().y;
    RunSeconds(1);
    EXPECT_NEAR(InputSystem::ControllRotation().y - before, 30, 0.6f);
}

TEST_F(MovementTest, ACharacterWithoutInputStaysPut) {
    PlayerCharacter* character = Spawn({0, 0, 0}, false);
    Stick({0, 1});
    RunSeconds(1);
    EXPECT_LT(character->transform()->position().magnitude(), 0.01f);
    EXPECT_FALSE(character->isPossessed);
}

TEST_F(MovementTest, SprintRunsOnStaminaAndWalkingRefillsIt) {
    PlayerCharacter* character = Spawn();
    auto* bar = Engine::GameObject::Create("StaminaBar")->AddComponent<TestBar>();
    EventSystem::CallEvent(GameEvent::StaminaBarAdded, EventArgs<IBar*>(bar));
    EXPECT_EQ(bar->max, 100);

    // Sprinting with the stick released runs straight along the view at the sum of both speeds.
    Input().PressAction("sprint");
    Frames(2);
    EXPECT_TRUE(character->isSprinting);
    EXPECT_TRUE(character->animator->GetBool("Sprint"));
    const float run = Walk(character, 2);
    EXPECT_NEAR(run, (character->moveSpeed + character->sprintSpeed) * 2, 0.15f);
    EXPECT_NEAR(character->stamina, 100 - 2 * 10 - 2.0f / 60 * 10, 0.5f);
    EXPECT_NEAR(bar->value, character->stamina, 1e-4f);

    // A full tank lasts ten seconds, then the sprint ends by itself.
    int frames = 2 + 120;
    while (character->isSprinting && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 10, 2.0 / 60);
    EXPECT_EQ(Count(GameEvent::SprintReleased), 1);
    EXPECT_FALSE(character->animator->GetBool("Sprint"));
    EXPECT_LE(character->stamina, 0.0f);

    // Ten seconds to refill, then the stamina rests.
    Input().ReleaseAction("sprint");
    RunSeconds(10.1);
    EXPECT_GE(character->stamina, 100);
    const int updates = bar->updates;
    Frames(10);
    EXPECT_EQ(bar->updates, updates);
}

TEST_F(MovementTest, SprintAndJumpAreRefusedDuringAReload) {
    PlayerCharacter* character = Spawn();
    PlayerCombatLink::isReloading = [] { return true; };
    EventSystem::CallEvent(GameEvent::SprintPressed);
    EventSystem::CallEvent(GameEvent::JumpPressed);
    EXPECT_FALSE(character->isSprinting);
    EXPECT_FALSE(character->animator->GetBool("Jump"));
}

TEST_F(MovementTest, AJumpLeavesTheGroundAndLands) {
    PlayerCharacter* character = Spawn();
    ASSERT_TRUE(character->IsOnGround());
    Input().PressAction("jump");
    Frames(1);
    Input().ReleaseAction("jump");

    float highest = 0;
    bool leftGround = false, wasJumping = false;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        highest = std::max(highest, character->transform()->position().y);
        leftGround = leftGround || !character->IsOnGround();
        wasJumping = wasJumping || character->isJumping;
        // Pressing jump in the air does nothing.
        if (i == 30) EventSystem::CallEvent(GameEvent::JumpPressed);
    }
    EXPECT_TRUE(wasJumping);
    EXPECT_TRUE(leftGround);
    EXPECT_GT(highest, 0.8f);
    EXPECT_FALSE(character->animator->GetBool("Jump"));
    RunSeconds(0.5);
    EXPECT_FALSE(character->isJumping);
    EXPECT_TRUE(character->IsOnGround());
    EXPECT_NEAR(character->transform()->position().y, 0, 0.05f);
    // The jump carries the character forward the way it faces.
    EXPECT_GT(character->transform()->position().z, 1.5f);
}

TEST_F(MovementTest, AimingStrafesAtFullSpeedAndTurnsToTheTarget) {
    PlayerCharacter* character = Spawn();
    // A target to the right: aiming turns the character to it at lookSpeed.
    Engine::GameObject* target = Engine::GameObject::Create("Target");
    target->transform()->SetPosition({10, 1, 0});
    auto* unit = target->AddComponent<PlayerTest::TargetUnit>();
    EventSystem::CallEvent(GameEvent::AimingStateChanged, AimingStateChangedEventArgs(true));
    EventSystem::CallEvent(GameEvent::AimingTargetChanged, EventArgs<Keltra::Units::IUnit*>(unit));
    EXPECT_EQ(character->currentTargetTransform.Get(), unit->transform());

    Stick({0, 0.3f});
    Frames(2);
    const float turnedIn = Vector3::Angle(character->transform()->forward(), Vector3::right());
    EXPECT_NEAR(turnedIn, 90 - character->lookSpeed * 2.0f / 60, 2);
    // Strafing along the view at full speed, whatever the deflection, and facing the target all along.
    const float walked = Walk(character, 1);
    EXPECT_NEAR(walked, character->moveSpeed, 0.1f);
    const Vector3 toTarget = target->transform()->position() - character->transform()->position();
    EXPECT_NEAR(Vector3::Angle(character->transform()->forward(), {toTarget.x, 0, toTarget.z}), 0, 1);
    EXPECT_NEAR(character->transform()->position().z, character->moveSpeed, 0.15f);
}
