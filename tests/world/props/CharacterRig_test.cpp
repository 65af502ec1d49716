#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCharacter.h"
#include "tests/support/TestRuntime.h"
#include "world/props/SpringArm.h"

using Engine::Vector3;
using Keltra::Input::InputSystem;
using Keltra::Props::SpringArm;

namespace {

// The real character template with its camera rig, standing on flat ground.
class CharacterRigTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::GameObject* ground = Engine::GameObject::Create("Ground");
        ground->AddComponent<Engine::MeshCollider>()->SetMesh(
            {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, 2, 1, 0, 3, 2});
        character =
            Engine::Instantiate(*Engine::Templates::Get("PlayerCharacter"))->GetComponent<PlayerCharacter>();
        arm = character->GetComponentInChildren<SpringArm>();
        // What possession does to the character's camera.
        character->GetCamera()->gameObject()->SetActive(true);
    }
    void TearDown() override { RuntimeTest::TearDown(); }
    Vector3 CameraPosition() const { return character->GetCamera()->transform()->position(); }
    Vector3 Pivot() const { return arm->transform()->position(); }

    PlayerCharacter* character = nullptr;
    SpringArm* arm = nullptr;
};

}  // namespace

TEST_F(CharacterRigTest, TheCameraLooksOverTheCharacterFromBehindTheControlRotation) {
    ASSERT_NE(arm, nullptr);
    ASSERT_TRUE(arm->initialized());
    EXPECT_EQ(arm->targetObject(), character->GetCamera()->transform());
    Frames(30);
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), Pivot() - Vector3::forward() * arm->armLength), 0, 0.01f);

    // Turning the view swings the camera round the character, whichever way the character faces.
    InputSystem::SetControllRotation({89, 90, 0});
    character->transform()->SetRotation(Engine::Quaternion::Euler(0, 200, 0));
    Frames(60);  // the camera eases to its new place
    // Full control pitch gives the rig's pitch limit.
    const Vector3 forward = Engine::Quaternion::Euler(arm->xLimit, 90, 0) * Vector3::forward();
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), Pivot() - forward * arm->armLength), 0, 0.01f);
    EXPECT_NEAR(Vector3::Angle(character->GetCamera()->transform()->forward(), forward), 0, 0.1f);
    // The character's own capsule never pulls the camera in.
    EXPECT_NEAR(arm->collisionDistance(), arm->armLength, 1e-4f);
}

TEST_F(CharacterRigTest, AWallBehindThePlayerPullsTheCameraIn) {
    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 2, -1.6f});
    wall->AddComponent<Engine::BoxCollider>()->SetSize({6, 4, 0.2f});
    RunSeconds(1);
    // The wall's face is 1.5 behind the pivot: the sphere (radius 0.3) stops after 1.2, leaving 0.9.
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), Pivot()), 0.9f, 0.02f);
    EXPECT_GT(CameraPosition().z, -1.5f);
}
