#include "world/props/SpringArm.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "gameflow/input/InputSystem.h"
#include "tests/support/TestRuntime.h"

using Engine::Vector3;
using Keltra::Input::InputSystem;
using Keltra::Props::SpringArm;

namespace {

// A character-like owner with a solid capsule and a camera rig: the arm's pivot sits inside the capsule, as
// on the player character, so the owner's own collider is always under the sphere cast.
class SpringArmTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override { RuntimeTest::SetUp(); }
    void TearDown() override { RuntimeTest::TearDown(); }

    SpringArm* MakeRig(Engine::Json arm, bool withTarget = true) {
        arm["type"] = "SpringArm";
        Engine::Json rig = {{"name", "Rig"},
                            {"position", {0, 1.6, 0}},
                            {"components", Engine::Json::array({arm})},
                            {"children", withTarget ? Engine::Json::array({{{"name", "CameraTarget"}}})
                                                    : Engine::Json::array()}};
        Engine::Json owner = {
            {"name", "Owner"},
            {"components",
             Engine::Json::array(
                 {{{"type", "CapsuleCollider"}, {"center", {0, 1, 0}}, {"radius", 0.4}, {"height", 2}}})},
            {"children", Engine::Json::array({rig})}};
        Engine::GameObject* go = Engine::Instantiate(*Engine::Template::FromJson(owner));
        return go->transform()->Find("Rig")->gameObject()->GetComponent<SpringArm>();
    }
    // A thin wall across the view behind the pivot, its near face `distance` behind it.
    static Engine::GameObject* WallBehind(float distance) {
        Engine::GameObject* wall = Engine::GameObject::Create("Wall");
        wall->transform()->SetPosition({0, 1.6f, -distance - 0.1f});
        wall->AddComponent<Engine::BoxCollider>()->SetSize({6, 6, 0.2f});
        return wall;
    }
    static float ArmLengthNow(SpringArm* arm) {
        return Vector3::Distance(arm->targetObject()->position(), arm->transform()->position());
    }
};

}  // namespace

TEST_F(SpringArmTest, AnArmWithoutAChildStaysIdle) {
    SpringArm* arm = MakeRig({{"checkCollision", true}}, false);
    InputSystem::SetControllRotation({30, 90, 0});
    Frames(3);
    EXPECT_FALSE(arm->initialized());
    EXPECT_LT(Engine::Quaternion::Angle(arm->transform()->rotation(), Engine::Quaternion::identity()), 1e-3f);
}

TEST_F(SpringArmTest, TheTargetStartsBehindThePivotAndFollowsTheControlRotation) {
    // A negative pitch limit acts as its absolute value; full control pitch gives the limit.
    SpringArm* arm = MakeRig({{"xLimit", -45}, {"targetRotationOffset", {0, 10, 0}}});
    EXPECT_EQ(arm->targetObject()->localPosition(), Vector3(0, 0, -2));

    InputSystem::SetControllRotation({89, 90, 0});
    Frames(1);
    const Engine::Quaternion control = Engine::Quaternion::Euler(45, 90, 0);
    EXPECT_LT(Engine::Quaternion::Angle(arm->targetObject()->rotation(), control), 0.01f);
    EXPECT_LT(Engine::Quaternion::Angle(arm->transform()->rotation(),
                                        control * Engine::Quaternion::Euler(0, 10, 0)),
              0.01f);
    // Without collision checks the target rides on the arm at its full length.
    EXPECT_NEAR(ArmLengthNow(arm), 2, 1e-4f);
}

TEST_F(SpringArmTest, AWallBehindPullsTheTargetInAndItEasesBackOut) {
    struct Case {
        float wall;
        float arm;
    };
    // Hit after wall - radius; the free length is that less the radius, never below the minimum of 0.4.
    for (const Case c : {Case{1.0f, 0.4f}, Case{2.0f, 0.8f}}) {
        SCOPED_TRACE(c.wall);
        SpringArm* arm = MakeRig({{"checkCollision", true}, {"selfTransform", "Owner"}});
        Engine::GameObject* wall = WallBehind(c.wall);
        RunSeconds(1.5);
        EXPECT_NEAR(ArmLengthNow(arm), c.arm, 0.02f);

        Engine::Object::Destroy(wall);
        RunSeconds(1.5);
        EXPECT_NEAR(arm->collisionDistance(), 2, 1e-4f);
        EXPECT_NEAR(ArmLengthNow(arm), 2, 0.01f);
        Engine::Object::Destroy(arm->transform()->root()->gameObject());
        Frames(1);
    }
}

TEST_F(SpringArmTest, OnlyIgnoreSelfKeepsTheOwnersCapsuleFromShorteningTheArm) {
    SpringArm* ignoring = MakeRig({{"checkCollision", true}, {"selfTransform", "Owner"}});
    RunSeconds(1.5);
    EXPECT_NEAR(ArmLengthNow(ignoring), 2, 0.01f);
    Engine::Object::Destroy(ignoring->transform()->root()->gameObject());
    Frames(1);

    SpringArm* hitting =
        MakeRig({{"checkCollision", true}, {"selfTransform", "Owner"}, {"ignoreSelf", false}});
    RunSeconds(1.5);
    EXPECT_NEAR(ArmLengthNow(hitting), 0.4f, 0.01f);
}
