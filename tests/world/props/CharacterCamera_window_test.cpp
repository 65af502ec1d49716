#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/Template.h"
#include "engine/render/Light.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCharacter.h"
#include "tests/engine/render/RenderFixture.h"

using Engine::Color;
using Engine::Vector3;
using RenderTests::At;
using RenderTests::SameColor;

namespace {

const Color kSky{0.19f, 0.30f, 0.47f, 1.0f};

class CharacterCameraTest : public RenderTests::WindowTest {
protected:
    void TearDown() override { WindowTest::TearDown(); }
};

}  // namespace

// The character's own camera, as possession switches it on, shows the character from behind against the sky,
// standing on the ground.
TEST_F(CharacterCameraTest, TheCharacterStandsInFrontOfItsCamera) {
    Keltra::Input::InputSystem::ResetForTesting();
    Keltra::Input::InputSystem::SetControllRotation({15, 0, 0});
    Shape("Ground", Engine::PrimitiveType::Plane, {0, 0, 0}, Color::gray())
        ->transform()
        ->SetLocalScale({5, 1, 5});
    Engine::GameObject* sun = Engine::GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, 30, 0});
    sun->AddComponent<Engine::Light>();
    auto* character =
        Engine::Instantiate(*Engine::Templates::Get("PlayerCharacter"))->GetComponent<PlayerCharacter>();
    Engine::Camera* camera = character->GetCamera();
    camera->backgroundColor = kSky;
    camera->gameObject()->SetActive(true);
    Frames(3);

    const Engine::PixelBuffer frame = renderer->ReadFrame();
    frame.WritePng((std::filesystem::path(TOLVARAN_BUILD_DIR) / "character_camera.png").string());
    EXPECT_TRUE(SameColor(frame.GetPixel(4, kHeight - 4), kSky)) << "sky above";

    // The torso, in the middle of the picture, in its own colour (lit), not the sky or the ground behind.
    const Vector3 torso = camera->WorldToScreenPoint(character->transform()->position() + Vector3{0, 1, 0});
    ASSERT_GT(torso.z, 0);
    EXPECT_NEAR(torso.x, kWidth / 2.0f, 2);
    const Engine::Color32 body = At(frame, torso);
    EXPECT_FALSE(SameColor(body, kSky, 10));
    EXPECT_GT(body.r, body.g + 20);
    EXPECT_GT(body.g, body.b + 10);
    // Grey ground at the character's feet, off to the side.
    const Vector3 ground =
        camera->WorldToScreenPoint(character->transform()->position() + Vector3{1.2f, 0, 0});
    const Engine::Color32 floor = At(frame, ground);
    EXPECT_NEAR(floor.r, floor.b, 12);
    EXPECT_NEAR(floor.g, floor.b, 12);
}
