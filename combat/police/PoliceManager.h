#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"
#include "framework/units/IUnit.h"

namespace Engine {
class AiCharacterController;
class GameObject;
class Transform;
}  // namespace Engine

namespace Keltra::Police {

// Level added when the player kills a unit of `unitType` (compared exactly with the kill's unit type).
struct UnitKillWantedPenalty {
    std::string unitType;
    float wantedLevelPenalty = 0.0f;

    static void Reflect(Engine::Reflector<UnitKillWantedPenalty>& r) {
        r.Field("unitType", &UnitKillWantedPenalty::unitType)
            .Field("wantedLevelPenalty", &UnitKillWantedPenalty::wantedLevelPenalty);
    }
};

// How hard the police come at one star count: at most `maxUnits` alive at once, each made from a random
// template of the list (each should carry an IUnit and an AI character controller).
struct DifficultyLevel {
    int32_t maxUnits = 0;
    std::vector<Engine::AssetRef> possibleUnitPrefabs;

    static void Reflect(Engine::Reflector<DifficultyLevel>& r) {
        r.Field("maxUnits", &DifficultyLevel::maxUnits)
            .Field("possibleUnitPrefabs", &DifficultyLevel::possibleUnitPrefabs);
    }
};

// A live police unit. Handles only: a unit destroyed by anyone else reads as empty and is skipped.
struct SpawnedPoliceUnit {
    Engine::Handle<Units::IUnit> unitRef;
    Engine::Handle<Engine::GameObject> gameObjectRef;
    Engine::Handle<Engine::AiCharacterController> aiRef;
    // Its removal is already on the main-thread queue, so later passes do not queue it again.
    bool despawnQueued = false;
};

// The player's wanted level. Kills by the player raise it by a penalty per unit type, it decays with game
// time, and it shows as stars. While there are stars, police units spawn near the player (up to the star
// count's difficulty) and chase the player's vehicle or character; once the stars are gone they are removed,
// one per frame through the main-thread queue.
//
// Scene data:
//
//     {"type": "PoliceManager", "killPenalties": [{"unitType": "Pedestrian", "wantedLevelPenalty": 25}],
//      "difficulties": [{"maxUnits": 1, "possibleUnitPrefabs": ["PoliceOfficer"]}, ...]}
//
// Entry i of `difficulties` applies to i + 1 stars (the last one to every count above). Main thread only.
class PoliceManager : public Engine::Behaviour {
public:
    static constexpr const char* kPlayerInstigator = "Player";
    static constexpr const char* kSpawnNetwork = "Pedestrian";
    static constexpr float kSpawnPassInterval = 0.1f;

    // ---- Authored ----
    float wantedLevelDecayPerSecond = 0.2f;
    float maxWantedLevel = 100.0f;
    int32_t totalStars = 5;
    float minSpawnDistance = 20.0f;
    float maxSpawnDistance = 60.0f;
    std::vector<UnitKillWantedPenalty> killPenalties;
    std::vector<DifficultyLevel> difficulties;

    // ---- Run-time ----
    float currentWantedLevel = 0.0f;
    int32_t currentStars = 0;
    bool isCountingStars = true;
    bool isDecayingStars = true;
    std::vector<SpawnedPoliceUnit> currentlySpawnedPoliceUnits;

    const char* TypeName() const override { return "PoliceManager"; }
    static void Reflect(Engine::Reflector<PoliceManager>& r);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Stars for a level: level / (max / total), rounded half to even (0 when the scale is not positive).
    static int32_t StarsForLevel(float level, float maxLevel, int32_t stars);

    // Clamps the level, recounts the stars and announces a changed count.
    void UpdateWantedLevel();
    void ClearWantedLevel();
    void SetNewTargetForAllUnits(Engine::Transform* newTarget);
    // One spawn attempt; the new unit's object, or null when none was made.
    Engine::GameObject* SpawnUnitFromDifficultyLevel(const DifficultyLevel& difficultyLevel);
    // A random "Pedestrian" way point of the player's last map cell, else the world origin.
    Engine::Vector3 GetRandomSpawnPointNearPlayer() const;
    // Queues the removal of every unit not queued yet.
    void DespawnRemainingUnits();
    void OnUnitKilled(Units::IUnit* unit);

    // One pass of the spawn routine (the routine runs it every 0.1 s of game time).
    void SpawnPass();
    // One step of the decay routine over `deltaTime` seconds.
    void DecayStep(float deltaTime);

    // What the units should chase now: the player's vehicle when the player sits in one, else the character.
    static Engine::Transform* PlayerTarget();
    // The managers alive now, oldest first (console commands read the first).
    static const std::vector<Engine::Handle<PoliceManager>>& All();
    static void ResetForTesting();

private:
    void OnHumanKilled(const Events::EventArgs<>* args);
    void OnPlayerDied();
    void OnClearStars();
    void OnSetStars(const Events::EventArgs<>* args);
    void OnStopCounting();
    void OnResumeCounting();
    void OnStopDecay();
    void OnResumeDecay();
    void OnEnteredVehicle(const Events::EventArgs<>* args);
    void OnLeftVehicle();
    void RegisterListeners(bool add);
    // Drops the records of units destroyed elsewhere.
    void ForgetDestroyedUnits();
    void RemoveRecord(Engine::ObjectId object);

    Engine::Routine DecayRoutine();
    Engine::Routine SpawnRoutine();

    Events::EventArgs<int> startsUpdatedCachedArgs{0};
    bool listening_ = false;
};

}  // namespace Keltra::Police
