#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "framework/helpers/TriggerCollider.h"
#include "gameflow/spawning/PossibleSpawn.h"

namespace Engine {
class IntervalTimer;
class Collider;
}  // namespace Engine

namespace Keltra::Spawning {

// Keeps one object from a weighted list standing at its place: the first half a second after the scene
// starts, and (with `respawnWhenDestroyed`) a new one `respawnTime` seconds after the last was destroyed,
// unless something stands in the clearance volume then. Console value "spawner.NAME" (development builds):
// the template key of the object standing, or "none".
class ObjectSpawner : public Engine::Behaviour {
public:
    static constexpr float kFirstSpawnDelay = 0.5f;

    Engine::Handle<TriggerCollider> clearanceTrigger;
    bool respawnWhenDestroyed = false;
    float respawnTime = 3;
    float maxDistanceToDestroy = 3;
    // Below zero when the data leaves it out: the sum of the chances is taken then.
    float totalChances = -1;
    std::vector<PossibleSpawn> possibleSpawns;
    Engine::Handle<Engine::GameObject> spawnedObject;
    bool isObstructed = false;

    static void Reflect(Engine::Reflector<ObjectSpawner>& r) {
        r.Field("clearanceTrigger", &ObjectSpawner::clearanceTrigger)
            .Field("respawnWhenDestroyed", &ObjectSpawner::respawnWhenDestroyed)
            .Field("respawnTime", &ObjectSpawner::respawnTime)
            .Field("maxDistanceToDestroy", &ObjectSpawner::maxDistanceToDestroy)
            .Field("totalChances", &ObjectSpawner::totalChances)
            .Field("possibleSpawns", &ObjectSpawner::possibleSpawns);
    }
    const char* TypeName() const override { return "ObjectSpawner"; }

    ObjectSpawner();
    ~ObjectSpawner() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Called by the spawned object's SpawnerObject when it goes.
    void SpawnedObjectDestroyed();
    // One attempt now: nothing while obstructed or while its object stands.
    void TrySpawn();
    // The template key of the object standing, or "none".
    std::string StandingTemplate() const;

    // Ascending chance; equal chances keep their order.
    static void SortByChance(std::vector<PossibleSpawn>& spawns);
    // The first entry whose running sum of chances exceeds `r`, or -1.
    static int PickIndex(const std::vector<PossibleSpawn>& sorted, float r);

private:
    void OnClearanceEntered(Engine::Collider* other);
    void OnClearanceLeft();
    Engine::Routine FirstSpawn();

    std::unique_ptr<Engine::IntervalTimer> respawnTimer_;
    bool timerDisposed_ = false;
    int standingIndex_ = -1;
    std::string valueName_;
};

}  // namespace Keltra::Spawning
