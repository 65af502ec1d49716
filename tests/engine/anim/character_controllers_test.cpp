/*
 * Checks the real PlayerCharacter and Pedestrian controllers against what character code expects
 * of them: parameter names and types, state names, and the events that fire while triggers and
 * flags are set in game-like order. The player tests share a fixture holding one object with an
 * animator and a CharacterEvents recorder. They set parameters, run frames, then look at the
 * current state of the base or Arms layer and at the recorded events. TriggerLoop adds timed
 * shooting on top. The pedestrian test reads its controller directly, with no character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/IAnimationEventReceiver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

// The authored controllers of content/anim, driven the way the character's movement and combat code drives
// them.
namespace {

struct Fired {
    std::string function;
    float time;
};

class CharacterEvents : public Behaviour, public IAnimationEventReceiver {
public:
    std::vector<Fired> fired;
    // Accepts any event, so none is reported as unhandled, and keeps its time so that order and
    // delay can be checked.
    bool OnAnimationEvent(const std::string& function) override {
        fired.push_back({function, Time::time()});
        return true;
    }
    int Count(const std::string& function) const {
        int n = 0;
        for (const auto& f : fired) n += f.function == function;
        return n;
    }
    // Time of the first firing, or -1 if there was none. As -1 also sorts before any real time,
    // callers check Count as well.
    float TimeOf(const std::string& function) const {
        for (const auto& f : fired)
            if (f.function == function) return f.time;
        return -1;
    }
};

// Sets a trigger at a steady rate, like the combat logic's shooting loop.
class TriggerLoop : public Behaviour {
public:
    // trigger is taken by value because the routine outlives the call: a reference to the
    // temporary string made from a literal would dangle after the first wait.
    Routine Run(Animator* animator, std::string trigger, double every, int times) {
        for (int i = 0; i < times; ++i) {
            animator->SetTrigger(trigger);
            // Also waits after the last trigger, so the routine runs for times * every seconds in
            // all.
            co_await WaitForSeconds(every);
        }
    }
};

class PlayerControllerTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        player = GameObject::Create("Player");
        events = player->AddComponent<CharacterEvents>();
        animator = player->AddComponent<Animator>();
        animator->SetController(AnimatorController::Get("PlayerCharacter"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use animator
        // and arms without checking them again.
        ASSERT_TRUE(animator->isInitialized());
        // Looked up by name so the tests do not depend on the order of layers in the controller. A
        // negative index means there is no such layer.
        arms = animator->GetLayerIndex("Arms");
        ASSERT_GE(arms, 0);
    }
    bool InState(int layer, const char* state) const {
        return animator->GetCurrentAnimatorStateInfo(layer).IsName(state);
    }

    GameObject* player = nullptr;
    CharacterEvents* events = nullptr;
    Animator* animator = nullptr;
    int arms = -1;
};

TEST_F(PlayerControllerTest, DeclaresEveryParameterTheCharacterDrives) {
    using T = AnimatorParameterType;
    // The type matters as much as the name: a setter of the wrong type changes nothing and merely
    // logs, so a mismatch would show up in game as a character that does not react.
    const std::vector<std::pair<const char*, T>> expected = {
        {"Forward", T::Float},
        {"Jump", T::Trigger},
        {"Sprint", T::Bool},
        {"ForwardGun", T::Float},
        {"SideGun", T::Float},
        {"FistsWeapon", T::Bool},
        {"OneHandWeapon", T::Bool},
        {"TwoHandWeapon", T::Bool},
        {"MeleeWeapon", T::Bool},
        {"OneHandShoot", T::Trigger},
        {"TwoHandShoot", T::Trigger},
        {"FistsShoot", T::Trigger},
        {"MeleeShoot", T::Trigger},
        {"OneHandReload", T::Trigger},
        {"TwoHandReload", T::Trigger},
        {"ThrowGrenade", T::Trigger},
        {"FireRateMultiplier", T::Float},
    };
    const auto& controller = *animator->runtimeAnimatorController();
    for (const auto& [name, type] : expected) {
        int index = controller.FindParameter(Animator::StringToHash(name));
        // Stops the test on a missing name, because the next line uses the index.
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(controller.parameters()[index].type, type) << name;
    }
}

TEST_F(PlayerControllerTest, JumpStartsAndEndsAndCarriesTheBodyForward) {
    animator->applyRootMotion = true;
    Frames(10);
    animator->SetTrigger("Jump");
    // Taken before the frame that consumes the trigger, so the delay measured below can include
    // that frame.
    const float pressed = Time::time();
    Frames(1);
    EXPECT_EQ(events->Count("Anim_JumpStart"), 1);
    EXPECT_TRUE(InState(0, "Jump"));

    // 41 frames after the press, about 0.68 s.
    Frames(40);
    EXPECT_GT(player->transform()->position().y, 0.5f) << "airborne halfway through";
    Frames(40);
    EXPECT_EQ(events->Count("Anim_JumpEnd"), 1);
    // Due 1.08 s after the press. An event fires on a frame, so it may be up to one frame off,
    // plus a millisecond for rounding. The 81 frames run so far are 1.35 s, enough to include it.
    EXPECT_NEAR(events->TimeOf("Anim_JumpEnd") - pressed, 0.9f * 1.2f, 1.0f / 60 + 1e-3f);
    // The jump's height must cancel out completely, or repeated jumps would lift or sink the
    // character, while the 2.5 units forward remain.
    EXPECT_NEAR(player->transform()->position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(player->transform()->position().z, 2.5f, 1e-3f);
    EXPECT_TRUE(InState(0, "Movement"));
    EXPECT_EQ(events->Count("Anim_JumpStart"), 1);
}

TEST_F(PlayerControllerTest, SprintingCharacterCanJump) {
    animator->SetBool("Sprint", true);
    Frames(2);
    EXPECT_TRUE(InState(0, "Sprint"));
    // Sprint is still true, so the jump has to win over the flag that holds the character in
    // Sprint.
    animator->SetTrigger("Jump");
    Frames(1);
    EXPECT_TRUE(InState(0, "Jump"));
}

TEST_F(PlayerControllerTest, ShotsFollowTheWeaponsFireRate) {
    // fireRate / 60 for a one-hand weapon: at 600 rounds a minute the shot clip lasts 0.1 s, one clip per
    // trigger.
    for (float rpm : {60.0f, 600.0f}) {
        SCOPED_TRACE(rpm);
        // The same animator serves both rates, so its states and parameters are reset first;
        // values set before this call would be lost.
        animator->Rebind();
        events->fired.clear();
        animator->SetBool("OneHandWeapon", true);
        animator->SetBool("FistsWeapon", false);
        animator->SetFloat("FireRateMultiplier", rpm / 60.0f);
        // Gives the Arms layer time to reach the aiming state, from which the shots start.
        Frames(2);
        EXPECT_TRUE(InState(arms, "OneHandAim"));
        auto* loop = player->AddComponent<TriggerLoop>();
        // 1 s at 60 rounds a minute and 0.1 s, or six frames, at 600, with multipliers of 1 and
        // 10.
        const double delay = 60.0 / rpm;
        loop->StartRoutine(loop->Run(animator, "OneHandShoot", delay, 5));
        // Triggers come at 0 to 4 delays and the fifth shot ends at about 5, leaving one delay to
        // spare. A clip longer than the delay would swallow triggers and give fewer than five
        // shots.
        RunSeconds(delay * 6);
        EXPECT_EQ(events->Count("Anim_Shoot"), 5);
        // Removed so the next rate starts with a loop of its own.
        Object::DestroyImmediate(loop);
    }
}

TEST_F(PlayerControllerTest, LoweringTheWeaponDropsAPendingShot) {
    animator->SetBool("TwoHandWeapon", true);
    Frames(2);
    animator->SetTrigger("TwoHandShoot");
    Frames(1);
    EXPECT_TRUE(InState(arms, "TwoHandShoot"));
    // Lowered one frame into the shot, before its event is due. Leaving the state must cancel the
    // event, or an unarmed character would still fire.
    animator->SetBool("TwoHandWeapon", false);
    Frames(60);
    EXPECT_TRUE(InState(arms, "Unarmed"));
    EXPECT_EQ(events->Count("Anim_Shoot"), 0);
}

TEST_F(PlayerControllerTest, ReloadFinishesOnceAndAGrenadeWaitsForIt) {
    animator->SetBool("OneHandWeapon", true);
    Frames(2);
    animator->SetTrigger("OneHandReload");
    Frames(1);
    EXPECT_TRUE(InState(arms, "OneHandReload"));
    // Both triggers are set mid-reload, and neither may cut it short. The grenade's stays pending
    // until the reload is over.
    animator->SetTrigger("ThrowGrenade");
    animator->SetTrigger("OneHandShoot");
    Frames(30);
    EXPECT_TRUE(InState(arms, "OneHandReload")) << "a reload is not interrupted";
    // Long enough for the rest of the reload and the throw after it; the order is then proved by
    // comparing event times.
    RunSeconds(3.0);
    EXPECT_EQ(events->Count("Anim_ReloadFinish"), 1);
    EXPECT_EQ(events->Count("Anim_GrenadeThrown"), 1);
    EXPECT_GT(events->TimeOf("Anim_GrenadeThrown"), events->TimeOf("Anim_ReloadFinish"));
}

// Asks the controller alone for its states and parameter, so a renamed state fails here without a
// pedestrian having to play it.
TEST(PedestrianController, HasTheStatesAndParameterThePedestrianUses) {
    auto controller = AnimatorController::Get("Pedestrian");
    ASSERT_NE(controller, nullptr);
    for (const char* state : {"Movement", "Hide", "Death_0", "Death_1", "Death_2", "Death_Explosion"})
        EXPECT_GE(controller->FindState(0, Animator::StringToHash(state)), 0) << state;
    int walk = controller->FindParameter(Animator::StringToHash("Walk Speed"));
    ASSERT_GE(walk, 0);
    EXPECT_EQ(controller->parameters()[walk].type, AnimatorParameterType::Float);
    // defaultState is an index into the layer's states, not a name.
    EXPECT_EQ(controller->layers()[0].states[controller->layers()[0].defaultState].name, "Movement");
}

}  // namespace
