/*
 * Turns kills, mission events and passing time into a wanted level, and the level into stars and
 * police units. The level is the source value: each handler that changes it ends in
 * UpdateWantedLevel, which derives the star count and announces it. Two routines run while the
 * object is active, one lowering the level each frame, the other comparing the stars with the unit
 * list at a fixed interval to spawn or despawn. A unit's record leaves the list when it is killed,
 * when its object is found destroyed, or when its queued removal runs.
 */
#include "combat/police/PoliceManager.h"

#include <algorithm>
#include <cmath>

#include "combat/police/PoliceEvents.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/mainthreads/MainThreadQueue.h"

namespace Keltra::Police {

TOLVARAN_COMPONENT(PoliceManager, "PoliceManager");
TOLVARAN_STATIC_RESET(&PoliceManager::ResetForTesting);

namespace {
// Filled in Awake order, which is what makes the first entry the oldest manager.
std::vector<Engine::Handle<PoliceManager>> live;
}  // namespace

// The level and the star count can be authored as a starting state. The counting and decaying
// switches and the unit list are not, so they begin at their defaults.
void PoliceManager::Reflect(Engine::Reflector<PoliceManager>& r) {
    r.Field("wantedLevelDecayPerSecond", &PoliceManager::wantedLevelDecayPerSecond)
        .Field("maxWantedLevel", &PoliceManager::maxWantedLevel)
        .Field("currentWantedLevel", &PoliceManager::currentWantedLevel)
        .Field("totalStars", &PoliceManager::totalStars)
        .Field("currentStars", &PoliceManager::currentStars)
        .Field("minSpawnDistance", &PoliceManager::minSpawnDistance)
        .Field("maxSpawnDistance", &PoliceManager::maxSpawnDistance)
        .Field("killPenalties", &PoliceManager::killPenalties)
        .Field("difficulties", &PoliceManager::difficulties);
}

// The returned reference is the shared list itself, which a later call or another manager's Awake
// can change, so use it at once and do not keep it.
const std::vector<Engine::Handle<PoliceManager>>& PoliceManager::All() {
    std::erase_if(live, [](const Engine::Handle<PoliceManager>& m) { return !m; });
    return live;
}

void PoliceManager::ResetForTesting() {
    live.clear();
}

void PoliceManager::Awake() {
    RegisterListeners(true);
    live.emplace_back(this);
}

void PoliceManager::OnEnable() {
    // Both routines end with the object's activity and start again when it comes back.
    StartRoutine(DecayRoutine());
    StartRoutine(SpawnRoutine());
}

void PoliceManager::OnDestroy() {
    RegisterListeners(false);
    std::erase_if(live, [this](const Engine::Handle<PoliceManager>& m) { return !m || m.Get() == this; });
}

void PoliceManager::RegisterListeners(bool add) {
    // Makes a repeated call harmless: no event is registered twice or removed when it was not
    // registered.
    if (add == listening_) return;
    listening_ = add;
    using Events::EventSystem;
    using Events::Listener;
    // One table serves both directions, so an event added here is also unregistered in OnDestroy.
    const std::pair<const char*, Listener> listeners[] = {
        {GameEvent::HumanKilled, Listener::Of(this, &PoliceManager::OnHumanKilled)},
        {GameEvent::PlayerDied, Listener::Of(this, &PoliceManager::OnPlayerDied)},
        {PoliceEvent::ClearStars, Listener::Of(this, &PoliceManager::OnClearStars)},
        {PoliceEvent::SetStars, Listener::Of(this, &PoliceManager::OnSetStars)},
        {PoliceEvent::StopCountingStars, Listener::Of(this, &PoliceManager::OnStopCounting)},
        {PoliceEvent::ResumeCountingStars, Listener::Of(this, &PoliceManager::OnResumeCounting)},
        {PoliceEvent::StopStarDecay, Listener::Of(this, &PoliceManager::OnStopDecay)},
        {PoliceEvent::ResumeStarDecay, Listener::Of(this, &PoliceManager::OnResumeDecay)},
        {GameEvent::EnteredVehicle, Listener::Of(this, &PoliceManager::OnEnteredVehicle)},
        {GameEvent::LeftVehicle, Listener::Of(this, &PoliceManager::OnLeftVehicle)},
    };
    for (const auto& [name, listener] : listeners) {
        if (add)
            EventSystem::RegisterEventListener(name, listener);
        else
            EventSystem::UnRegisterEventListener(name, listener);
    }
}

int32_t PoliceManager::StarsForLevel(float level, float maxLevel, int32_t stars) {
    // The negated comparison also catches a NaN maximum, which "maxLevel <= 0" would let through
    // to the division.
    if (!(maxLevel > 0.0f) || stars <= 0) return 0;
    // With a maximum of 100 and 5 stars a step is 20: level 25 is 1.25 and gives 1 star, 30 is 1.5
    // and gives 2, while 50 is 2.5 and gives 2 because halves go to the even number.
    return Engine::Mathf::RoundToInt(level / (maxLevel / static_cast<float>(stars)));
}

void PoliceManager::UpdateWantedLevel() {
    // The inner max keeps the upper bound from falling below 0, since std::clamp requires ordered
    // bounds.
    currentWantedLevel = std::clamp(currentWantedLevel, 0.0f, std::max(maxWantedLevel, 0.0f));
    const int32_t stars = StarsForLevel(currentWantedLevel, maxWantedLevel, totalStars);
    // Decay comes through here every frame, so without this test listeners would get an event per
    // frame.
    if (stars == currentStars) return;
    // Stored before the event, so a listener that reads the manager sees the same count as the
    // payload. The payload object is reused by the next change.
    currentStars = stars;
    startsUpdatedCachedArgs.value = stars;
    Events::EventSystem::CallEvent(PoliceEvent::StarsUpdated, startsUpdatedCachedArgs);
}

void PoliceManager::ClearWantedLevel() {
    currentWantedLevel = 0.0f;
    UpdateWantedLevel();
}

void PoliceManager::OnHumanKilled(const Events::EventArgs<>* args) {
    if (!isCountingStars) return;
    const auto* kill = Events::ArgsAs<UnitKilledEventArgs>(args);
    if (!kill || kill->instigator != kPlayerInstigator) return;
    // The first entry for the type decides and later duplicates are ignored; a type that is not
    // listed costs nothing. From level 0, a penalty of 25 gives 1 star on the default scale.
    for (const UnitKillWantedPenalty& penalty : killPenalties) {
        if (penalty.unitType != kill->unitType) continue;
        currentWantedLevel += penalty.wantedLevelPenalty;
        UpdateWantedLevel();
        return;
    }
}

void PoliceManager::OnPlayerDied() {
    ClearWantedLevel();
}

void PoliceManager::OnClearStars() {
    ClearWantedLevel();
}

void PoliceManager::OnSetStars(const Events::EventArgs<>* args) {
    const auto* stars = Events::ArgsAs<Events::EventArgs<int>>(args);
    if (!stars || totalStars <= 0) return;
    // The inverse of StarsForLevel: 3 stars of 5 on a scale of 100 set the level to 60, which
    // counts back to 3. A request for 7 gives 140, which the clamp cuts to 100 and so to 5 stars.
    // This works while counting is stopped too.
    currentWantedLevel = maxWantedLevel / static_cast<float>(totalStars) * static_cast<float>(stars->value);
    UpdateWantedLevel();
}

void PoliceManager::OnStopCounting() {
    // Stops kills from raising the level; decay and the events that set or clear it carry on.
    isCountingStars = false;
}

void PoliceManager::OnResumeCounting() {
    isCountingStars = true;
}

void PoliceManager::OnStopDecay() {
    isDecayingStars = false;
}

void PoliceManager::OnResumeDecay() {
    isDecayingStars = true;
}

void PoliceManager::DecayStep(float deltaTime) {
    if (!isDecayingStars) return;
    // At the default 0.2 per second, a level of 100 needs about 50 seconds to reach 90, where 4.5
    // rounds to 4 and the fifth star goes.
    currentWantedLevel -= wantedLevelDecayPerSecond * deltaTime;
    UpdateWantedLevel();
}

Engine::Routine PoliceManager::DecayRoutine() {
    for (;;) {
        co_await Engine::NextFrame();
        DecayStep(Engine::Time::deltaTime());
    }
}

Engine::Routine PoliceManager::SpawnRoutine() {
    for (;;) {
        co_await Engine::WaitForSeconds(kSpawnPassInterval);
        SpawnPass();
    }
}

void PoliceManager::ForgetDestroyedUnits() {
    std::erase_if(currentlySpawnedPoliceUnits, [](const SpawnedPoliceUnit& u) { return !u.gameObjectRef; });
}

void PoliceManager::SpawnPass() {
    // Must come before the count below, or units destroyed elsewhere would keep occupying places
    // under maxUnits.
    ForgetDestroyedUnits();
    if (currentStars > 0) {
        // Without a difficulty there is nothing to spawn, rather than an entry before the first.
        if (difficulties.empty()) return;
        const int32_t last = static_cast<int32_t>(difficulties.size()) - 1;
        // Star n uses entry n - 1, held to the last entry: with 3 entries, 5 stars give index 4,
        // clamped to 2.
        const DifficultyLevel& difficulty = difficulties[std::clamp(currentStars - 1, 0, last)];
        // One attempt per pass, so a group fills up over several passes. Units waiting for their
        // queued removal still count.
        if (static_cast<int32_t>(currentlySpawnedPoliceUnits.size()) < difficulty.maxUnits)
            SpawnUnitFromDifficultyLevel(difficulty);
    } else if (!currentlySpawnedPoliceUnits.empty()) {
        DespawnRemainingUnits();
    }
}

// Frees the unit's place at once. With its record gone, a later despawn no longer touches the
// killed unit's object.
void PoliceManager::OnUnitKilled(Units::IUnit* unit) {
    auto it = std::find_if(currentlySpawnedPoliceUnits.begin(), currentlySpawnedPoliceUnits.end(),
                           [unit](const SpawnedPoliceUnit& u) { return u.unitRef.Get() == unit; });
    if (it == currentlySpawnedPoliceUnits.end()) return;
    if (unit) unit->OnKilled().Disconnect(this, &PoliceManager::OnUnitKilled);
    currentlySpawnedPoliceUnits.erase(it);
}

void PoliceManager::DespawnRemainingUnits() {
    ForgetDestroyedUnits();
    const Engine::Handle<PoliceManager> self(this);
    for (SpawnedPoliceUnit& record : currentlySpawnedPoliceUnits) {
        if (record.despawnQueued) continue;
        record.despawnQueued = true;
        // The task runs later, when the manager or the unit may already be gone, so it captures
        // handles and resolves them then.
        MainThreads::MainThreadQueue::Enqueue([self, object = record.gameObjectRef] {
            // The record is matched by id because the object no longer resolves to a pointer once
            // it is destroyed.
            const Engine::ObjectId id = object.Id();
            if (Engine::GameObject* go = object.Get()) Engine::Object::Destroy(go);
            if (PoliceManager* manager = self.Get()) manager->RemoveRecord(id);
        });
    }
}

void PoliceManager::RemoveRecord(Engine::ObjectId object) {
    auto it = std::find_if(currentlySpawnedPoliceUnits.begin(), currentlySpawnedPoliceUnits.end(),
                           [object](const SpawnedPoliceUnit& u) { return u.gameObjectRef.Id() == object; });
    // Normal when the unit was killed or its record was dropped between queuing and now.
    if (it == currentlySpawnedPoliceUnits.end()) return;
    if (Units::IUnit* unit = it->unitRef.Get())
        unit->OnKilled().Disconnect(this, &PoliceManager::OnUnitKilled);
    currentlySpawnedPoliceUnits.erase(it);
}

}  // namespace Keltra::Police
