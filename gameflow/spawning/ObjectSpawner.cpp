/*
 * Fills one place in the scene from a weighted list and, when asked to, refills it. Awake prepares
 * the list, the timer and the clearance listeners, and Start begins the delayed first attempt. The
 * first attempt and the timed ones go through TrySpawn, which reads the obstruction flag and the
 * standing object's handle before it draws. A respawning spawner tags its object with a
 * SpawnerObject, whose destruction comes back through SpawnedObjectDestroyed and starts the
 * one-shot timer again. Spawning stays on the main thread, as the timer only queues the attempt.
 */
#include "gameflow/spawning/ObjectSpawner.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "engine/tasks/IntervalTimer.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "gameflow/spawning/SpawnerObject.h"

namespace Keltra::Spawning {

TOLVARAN_COMPONENT(ObjectSpawner, "ObjectSpawner");

namespace {
const Logs::Log log("ObjectSpawner");
}

ObjectSpawner::ObjectSpawner() = default;
ObjectSpawner::~ObjectSpawner() = default;

void ObjectSpawner::SortByChance(std::vector<PossibleSpawn>& spawns) {
    std::stable_sort(spawns.begin(), spawns.end(),
                     [](const PossibleSpawn& a, const PossibleSpawn& b) { return a.chance < b.chance; });
}

// Walks the running sum. With chances 1, 3 and 6, r = 0.5 gives index 0, r = 1 gives index 1
// because 1 > 1 fails and 4 > 1 holds, and r = 10 gives -1.
int ObjectSpawner::PickIndex(const std::vector<PossibleSpawn>& sorted, float r) {
    float sum = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        sum += sorted[i].chance;
        if (sum > r) return static_cast<int>(i);
    }
    return -1;
}

void ObjectSpawner::Awake() {
    if (TriggerCollider* trigger = clearanceTrigger.Get()) {
        trigger->Entered.Connect(this, &ObjectSpawner::OnClearanceEntered);
        trigger->Left.Connect(this, &ObjectSpawner::OnClearanceLeft);
    }
    // standingIndex_ later points into this order, so the list must not be reordered once
    // something has been spawned.
    SortByChance(possibleSpawns);
    if (totalChances < 0) {
        totalChances = 0;
        for (const PossibleSpawn& s : possibleSpawns) totalChances += s.chance;
    }
    if (respawnWhenDestroyed) {
        // The timer thread only queues the attempt; the handle makes it a no-op once the spawner is gone. A
        // zero delay means the next frames, not a timer that refuses to exist.
        Engine::Handle<ObjectSpawner> self(this);
        const double delayMs = std::max(1.0, static_cast<double>(respawnTime) * 1000.0);
        respawnTimer_ = std::make_unique<Engine::IntervalTimer>(delayMs, [self] {
            MainThreads::MainThreadQueue::Enqueue([self] {
                if (ObjectSpawner* spawner = self.Get(); spawner && !spawner->IsDestroyPending())
                    spawner->TrySpawn();
            });
        });
        // One destruction earns one attempt; SpawnedObjectDestroyed starts the timer anew each
        // time.
        respawnTimer_->SetAutoReset(false);
    }
#ifndef TOLVARAN_RELEASE
    valueName_ = "spawner." + gameObject()->name;
    Commands::CommandConsole::RegisterValue(valueName_, [self = Engine::Handle<ObjectSpawner>(this)] {
        const ObjectSpawner* spawner = self.Get();
        return spawner ? spawner->StandingTemplate() : std::string("none");
    });
#endif
}

void ObjectSpawner::Start() {
    StartRoutine(FirstSpawn());
}

Engine::Routine ObjectSpawner::FirstSpawn() {
    co_await Engine::WaitForSeconds(kFirstSpawnDelay);
    TrySpawn();
}

void ObjectSpawner::OnDestroy() {
    if (respawnTimer_) respawnTimer_->Dispose();
    // Set before the standing object is destroyed below, since its SpawnerObject calls back and
    // must not start a disposed timer.
    timerDisposed_ = true;
    if (TriggerCollider* trigger = clearanceTrigger.Get()) {
        trigger->Entered.Disconnect(this, &ObjectSpawner::OnClearanceEntered);
        trigger->Left.Disconnect(this, &ObjectSpawner::OnClearanceLeft);
    }
    if (Engine::GameObject* standing = spawnedObject.Get(); standing && !standing->IsDestroyPending()) {
        // With the default limit of 3, an object 2.5 units away goes with the spawner and one
        // moved 4 units away stays.
        const float distance = (standing->transform()->position() - transform()->position()).magnitude();
        if (distance <= maxDistanceToDestroy) Engine::Object::Destroy(standing);
    }
#ifndef TOLVARAN_RELEASE
    Commands::CommandConsole::UnRegisterValue(valueName_);
#endif
}

void ObjectSpawner::SpawnedObjectDestroyed() {
    // A scene unload destroys the spawner and its object in one frame, in either order.
    if (IsDestroyPending() || timerDisposed_) return;
    spawnedObject.Reset();
    standingIndex_ = -1;
    if (respawnTimer_) respawnTimer_->Start();
}

void ObjectSpawner::TrySpawn() {
    if (isObstructed) return;
    if (Engine::GameObject* standing = spawnedObject.Get(); standing && !standing->IsDestroyPending()) return;
    // A totalChances set above the real sum leaves draws without a result: 20 against chances
    // adding up to 10 spawns nothing about half the time.
    const int index = PickIndex(possibleSpawns, Engine::Random::Range(0.0f, totalChances));
    if (index < 0) return;
    const PossibleSpawn& pick = possibleSpawns[static_cast<size_t>(index)];
    if (pick.objectTemplate.empty()) return;
    auto source = Engine::Templates::Get(pick.objectTemplate.key);
    if (!source) {
        log.Error("no template '" + pick.objectTemplate.key + "'", "TrySpawn");
        return;
    }
    // The offset is added along the world axes and does not turn with the spawner.
    const Engine::Vector3 position = transform()->position() + pick.positionOffset;
    const Engine::Quaternion rotation =
        Engine::Quaternion::Euler(transform()->eulerAngles() + pick.rotationOffset);
    Engine::GameObject* spawned = Engine::Instantiate(*source, position, rotation);
    if (!spawned) return;
    spawnedObject = spawned;
    standingIndex_ = index;
    if (respawnWhenDestroyed) spawned->AddComponent<SpawnerObject>()->spawnerRef = this;
}

std::string ObjectSpawner::StandingTemplate() const {
    const Engine::GameObject* standing = spawnedObject.Get();
    // Without respawning no destruction callback arrives, so the index can outlive its object; the
    // handle is therefore checked first.
    if (!standing || standing->IsDestroyPending() || standingIndex_ < 0) return "none";
    return possibleSpawns[static_cast<size_t>(standingIndex_)].objectTemplate.key;
}

void ObjectSpawner::OnClearanceEntered(Engine::Collider*) {
    isObstructed = true;
}

void ObjectSpawner::OnClearanceLeft() {
    isObstructed = false;
}

}  // namespace Keltra::Spawning
