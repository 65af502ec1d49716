/*
 * Tests the threshold on enable and, while it is not reached, again at each mission completion.
 * The listening_ flag mirrors the event registration, so a repeated enable registers once and
 * StopListening unregisters only what was registered.
 */
#include "gameflow/game/AirfieldMissionsUnlock.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/OtherGameEvents.h"
#include "gameflow/game/IAirfieldProgress.h"

TOLVARAN_COMPONENT(AirfieldMissionsUnlock, "AirfieldMissionsUnlock");

using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

bool AirfieldMissionsUnlock::TryUnlock() {
    // With no implementation registered the index is -1, so even a threshold of 0 is not met; a
    // completed index of 0 meets it.
    if (IAirfieldProgress::LastCompletedIndex() < completedMissions) return false;
    // An empty handle shows nothing but still counts as unlocked, which ends the listening.
    if (Engine::GameObject* shown = objectToActivate.Get()) shown->SetActive(true);
    return true;
}

void AirfieldMissionsUnlock::OnEnable() {
    if (TryUnlock() || listening_) return;
    EventSystem::RegisterEventListener(OtherGameEvents::MissionCompleted,
                                       Listener::Of(this, &AirfieldMissionsUnlock::OnMissionCompleted));
    listening_ = true;
}

void AirfieldMissionsUnlock::OnDisable() {
    StopListening();
}

void AirfieldMissionsUnlock::OnMissionCompleted() {
    if (TryUnlock()) StopListening();
}

void AirfieldMissionsUnlock::StopListening() {
    if (!listening_) return;
    EventSystem::UnRegisterEventListener(OtherGameEvents::MissionCompleted,
                                         Listener::Of(this, &AirfieldMissionsUnlock::OnMissionCompleted));
    listening_ = false;
}
