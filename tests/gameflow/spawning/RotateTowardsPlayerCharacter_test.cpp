/*
 * Checks that a sign keeps its rotation while no player character is registered, and turns to face
 * one within a frame of its spawning.
 */
#include "gameflow/spawning/RotateTowardsPlayerCharacter.h"

#include <gtest/gtest.h>

#include "tests/gameflow/player/CharacterFixture.h"

using Keltra::Spawning::RotateTowardsPlayerCharacter;

namespace {

class RotateTowardsTest : public PlayerTest::CharacterTest {};

TEST_F(RotateTowardsTest, FacesTheRegisteredCharacterAndWaitsWithoutOne) {
    Engine::GameObject* sign = Engine::GameObject::Create("Sign");
    sign->transform()->SetPosition({0, 0, 10});
    sign->AddComponent<RotateTowardsPlayerCharacter>();
    Frames(2);
    EXPECT_NEAR(sign->transform()->eulerAngles().y, 0, 1e-3);  // nobody to look at yet

    // The character stands along +x from the sign, so the yaw has to go from 0 to about 90
    // degrees. The expected direction is read after the frame, from where both then are.
    PlayerCharacter* character = Spawn({10, 0, 10});
    Frames(1);
    const Engine::Vector3 toCharacter =
        (character->transform()->position() - sign->transform()->position()).normalized();
    const Engine::Vector3 forward = sign->transform()->forward();
    EXPECT_NEAR(forward.x, toCharacter.x, 1e-3);
    EXPECT_NEAR(forward.y, toCharacter.y, 1e-3);
    EXPECT_NEAR(forward.z, toCharacter.z, 1e-3);
}

}  // namespace
