#include "gameflow/spawning/RotateTowardsPlayerCharacter.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/contracts/Player.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Spawning {

TOLVARAN_COMPONENT(RotateTowardsPlayerCharacter, "RotateTowardsPlayerCharacter");

void RotateTowardsPlayerCharacter::Update() {
    if (!Player::IsCharacterSet()) return;
    const Engine::Vector3 target = Player::currentCharacter->transform()->position();
    // Standing on the spot gives no direction; keep the last one rather than snapping to the default.
    if ((target - transform()->position()).sqrMagnitude() < 1e-8f) return;
    transform()->LookAt(target);
}

}  // namespace Keltra::Spawning
