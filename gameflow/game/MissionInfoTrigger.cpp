/*
 * Raises the mission hint event the first time the player, on foot or in the current vehicle,
 * enters the collider's volume.
 */
#include "gameflow/game/MissionInfoTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/helpers/TriggerCollider.h"

TOLVARAN_COMPONENT(MissionInfoTrigger, "MissionInfoTrigger");

bool MissionInfoTrigger::IsPlayerOrPlayersVehicle(const Engine::Collider* other) {
    if (!other) return false;
    if (TriggerCollider::BelongsToPlayerCharacter(other)) return true;
    const Keltra::Vehicles::IVehicle* vehicle = Player::currentVehicle.Get();
    // The null test on the current vehicle matters: a collider with no vehicle above it also
    // yields null, and would otherwise match while the player is on foot.
    return vehicle && other->GetComponentInParent<Keltra::Vehicles::IVehicle>() == vehicle;
}

void MissionInfoTrigger::OnTriggerEnter(Engine::Collider* other) {
    // The flag is a latch, so later entries are dropped.
    if (triggerOn || !IsPlayerOrPlayersVehicle(other)) return;
    triggerOn = true;
    using Keltra::Events::EventArgs;
    Keltra::Events::EventSystem::CallEvent(OtherGameEvents::ShowMissionInfo,
                                           EventArgs<std::string, float>(missionInfoText, showTime));
}
