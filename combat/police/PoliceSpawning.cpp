// The police manager's units: the spawn attempt, the spawn point and the units' target.
#include "combat/police/PoliceManager.h"
#include "engine/ai/AiCharacterController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/data/Template.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/Player.h"
#include "gameflow/player/PlayerCharacter.h"
#include "world/navigation/NavigationManager.h"

namespace Keltra::Police {

Engine::Transform* PoliceManager::PlayerTarget() {
    // A vehicle that is missing or has no object falls through to the character, so the result is
    // null only when there is no character either.
    if (Player::IsInVehicle())
        if (Vehicles::IVehicle* vehicle = Player::currentVehicle.Get())
            if (Engine::GameObject* go = vehicle->GetGameObject()) return go->transform();
    PlayerCharacter* character = Player::currentCharacter.Get();
    return character ? character->transform() : nullptr;
}

Engine::Vector3 PoliceManager::GetRandomSpawnPointNearPlayer() const {
    using Navigation::NavigationManager;
    const uint32_t index =
        NavigationManager::GetRandomNavPointIndexOnFragment(kSpawnNetwork, Player::LastLocationFragment());
    if (!NavigationManager::IsValidNavPointIndex(kSpawnNetwork, index)) return Engine::Vector3::zero();
    return NavigationManager::GetNavPointPositionByIndex(kSpawnNetwork, index);
}

// Each failure returns null without a log, since the spawn pass simply tries again with a new
// random point. The cheap checks come before Instantiate, so a rejected attempt leaves nothing to
// undo.
Engine::GameObject* PoliceManager::SpawnUnitFromDifficultyLevel(const DifficultyLevel& difficultyLevel) {
    if (!Player::IsCharacterSet()) return nullptr;
    const Engine::Vector3 point = GetRandomSpawnPointNearPlayer();
    // The character is dereferenced without a test here; the IsCharacterSet check above must stay
    // ahead of it.
    const float distance =
        Engine::Vector3::Distance(point, Player::currentCharacter.Get()->transform()->position());
    // Both limits are allowed: with the defaults, 20 and 60 pass and 19.9 does not. A minimum
    // above the maximum rejects every point.
    if (distance > maxSpawnDistance || distance < minSpawnDistance) return nullptr;
    const std::vector<Engine::AssetRef>& prefabs = difficultyLevel.possibleUnitPrefabs;
    if (prefabs.empty()) return nullptr;
    const Engine::AssetRef& key = prefabs[Engine::Random::Range(0, static_cast<int>(prefabs.size()))];
    std::shared_ptr<Engine::Template> prefab = key.empty() ? nullptr : Engine::Templates::Get(key.key);
    if (!prefab) return nullptr;
    Engine::GameObject* go = Engine::Instantiate(*prefab, point, Engine::Quaternion::identity());
    if (!go) return nullptr;
    auto* unit = go->GetComponent<Units::IUnit>();
    auto* ai = go->GetComponent<Engine::AiCharacterController>();
    // Both parts are needed: the unit reports its death and the AI takes the target. Destroying an
    // incomplete object before it is recorded keeps the list to units that had both.
    if (!unit || !ai) {
        Engine::Object::Destroy(go);
        return nullptr;
    }
    // Only the starting target; the vehicle events below redirect the units afterwards.
    ai->SetCurrentTarget(PlayerTarget());
    // Undone in OnUnitKilled or RemoveRecord, together with the record added next.
    unit->OnKilled().Connect(this, &PoliceManager::OnUnitKilled);
    currentlySpawnedPoliceUnits.push_back({unit, go, ai, false});
    return go;
}

// Units whose AI is gone are skipped, and a null target is handed on as it is.
void PoliceManager::SetNewTargetForAllUnits(Engine::Transform* newTarget) {
    for (SpawnedPoliceUnit& record : currentlySpawnedPoliceUnits)
        if (Engine::AiCharacterController* ai = record.aiRef.Get()) ai->SetCurrentTarget(newTarget);
}

void PoliceManager::OnEnteredVehicle(const Events::EventArgs<>* args) {
    const auto* entered = Events::ArgsAs<Events::EventArgs<Vehicles::IVehicle*>>(args);
    if (!entered || !entered->value) return;
    // The vehicle comes from the event and not from PlayerTarget, so the result does not depend on
    // whether the player's state was updated before the event.
    if (Engine::GameObject* vehicle = entered->value->GetGameObject())
        SetNewTargetForAllUnits(vehicle->transform());
}

void PoliceManager::OnLeftVehicle() {
    // Without a character there is nobody to chase on foot: the units keep what they had.
    if (!Player::IsCharacterSet()) return;
    // Goes straight to the character, because PlayerTarget would still pick the vehicle if the
    // player counted as seated at this moment.
    SetNewTargetForAllUnits(Player::currentCharacter.Get()->transform());
}

}  // namespace Keltra::Police
