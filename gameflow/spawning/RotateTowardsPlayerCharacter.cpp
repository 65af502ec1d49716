#include "gameflow/spawning/RotateTowardsPlayerCharacter.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/contracts/Player.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Spawning {

TOLVARAN_COMPONENT(RotateTowardsPlayerCharacter, "RotateTowardsPlayerCharacter");

void RotateTowardsPlayerCharacter::Update() {
    if (!Player::IsCharacterSet()) return;
    transform()->LookAt(Player::currentCharacter->transform()->position());
}

}  // namespace Keltra::Spawning
