/*
 * Deactivates its own object burstTime seconds after being enabled; each activation starts a new
 * countdown, so a pooled or reused model flashes again.
 */
#include "combat/weapons/MuzzleFlash.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"

namespace Keltra::Weapons {

TOLVARAN_COMPONENT(MuzzleFlash, "MuzzleFlash");

void MuzzleFlash::OnEnable() {
    StartRoutine(SwitchOff());
}

Engine::Routine MuzzleFlash::SwitchOff() {
    co_await Engine::WaitForSeconds(burstTime);
    gameObject()->SetActive(false);
}

}  // namespace Keltra::Weapons
