/*
 * Keeps one route target and turns it into a polyline and a floating arrow. Events set or clear
 * the target and tell whether the player is on foot or driving; the handlers write the file-wide
 * state `s`, which the static queries read back. Setting a target starts a repeating routine that
 * rebuilds the path, either directly or through a road search whose result arrives by callback.
 * The arrow has its own life: its parent may be destroyed under it, so `isDirectionArrowOn`
 * records that one is wanted, while the handles tell whether it still exists.
 */
#include "world/direction/DirectionManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/StaticResets.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/Log.h"
#include "gameflow/player/PlayerCharacter.h"
#include "world/direction/DirectionArrow.h"
#include "world/navigation/NavigationPathfindingPointProvider.h"

namespace Keltra::Direction {

TOLVARAN_COMPONENT(DirectionManager, "DirectionManager");

namespace {
using Engine::Vector3;
using Events::EventArgs;
using Events::EventSystem;
using Events::Listener;

const Logs::Log directionLog("DirectionManager");

// One copy serves the whole class. Scene objects are held through handles, so each use calls Get()
// and must cope with null once the object is gone.
struct State {
    Engine::Handle<DirectionManager> instance;
    bool isTargetSet = false;
    Vector3 currentTargetPosition;
    Engine::Handle<Engine::Transform> currentTargetTransform;
    bool isPathfinding = false;
    bool pathFindStarted = false;
    std::shared_ptr<Pathfinding::NavigationPathfindingPointProvider> roadsNavigationPathfindingPointProvider;
    std::vector<Vector3> currentPath;
    Engine::Handle<Engine::Transform> targetParentTransform;
    bool isDirectionArrowOn = false;
    Engine::Handle<Engine::GameObject> spawnedDirectionArrowObject;
    Engine::Handle<DirectionArrow> spawnedDirectionArrow;
    // Counts target changes; a search result for an earlier target is stale and dropped.
    uint64_t targetGeneration = 0;
};
State s;

// Null when no character is set or its handle no longer resolves; callers must check.
Engine::Transform* CharacterTransform() {
    if (!Player::IsCharacterSet()) return nullptr;
    PlayerCharacter* character = Player::currentCharacter.Get();
    return character ? character->transform() : nullptr;
}
}  // namespace

// Each registration here needs its matching line in OnDestroy, with the same event and method, or
// the event system would keep a listener for a destroyed manager.
void DirectionManager::Awake() {
    s.instance = this;
    EventSystem::RegisterEventListener(GameEvent::DirectionSetTarget,
                                       Listener::Of(this, &DirectionManager::OnSetTarget));
    EventSystem::RegisterEventListener(GameEvent::DirectionClearTarget,
                                       Listener::Of(this, &DirectionManager::OnClearTarget));
    EventSystem::RegisterEventListener(GameEvent::EnteredVehicle,
                                       Listener::Of(this, &DirectionManager::OnEnteredVehicle));
    EventSystem::RegisterEventListener(GameEvent::LeftVehicle,
                                       Listener::Of(this, &DirectionManager::OnPlayerOnFoot));
    EventSystem::RegisterEventListener(GameEvent::PlayerSpawned,
                                       Listener::Of(this, &DirectionManager::OnPlayerOnFoot));
    EventSystem::RegisterEventListener(GameEvent::LoadGameScene,
                                       Listener::Of(this, &DirectionManager::OnLoadGameScene));
    EventSystem::RegisterEventListener(GameEvent::GameSceneLoaded,
                                       Listener::Of(this, &DirectionManager::OnGameSceneLoaded));
}

void DirectionManager::OnDestroy() {
    EventSystem::UnRegisterEventListener(GameEvent::DirectionSetTarget,
                                         Listener::Of(this, &DirectionManager::OnSetTarget));
    EventSystem::UnRegisterEventListener(GameEvent::DirectionClearTarget,
                                         Listener::Of(this, &DirectionManager::OnClearTarget));
    EventSystem::UnRegisterEventListener(GameEvent::EnteredVehicle,
                                         Listener::Of(this, &DirectionManager::OnEnteredVehicle));
    EventSystem::UnRegisterEventListener(GameEvent::LeftVehicle,
                                         Listener::Of(this, &DirectionManager::OnPlayerOnFoot));
    EventSystem::UnRegisterEventListener(GameEvent::PlayerSpawned,
                                         Listener::Of(this, &DirectionManager::OnPlayerOnFoot));
    EventSystem::UnRegisterEventListener(GameEvent::LoadGameScene,
                                         Listener::Of(this, &DirectionManager::OnLoadGameScene));
    EventSystem::UnRegisterEventListener(GameEvent::GameSceneLoaded,
                                         Listener::Of(this, &DirectionManager::OnGameSceneLoaded));
    // Another manager may have registered itself as the instance since; its entry must then stay.
    if (s.instance.Id() == Id()) s.instance.Reset();
    // StartPathfinding does nothing while this flag is up, so leaving it raised would keep a later
    // manager from starting its routine.
    s.isPathfinding = false;
}

DirectionManager* DirectionManager::Instance() {
    return s.instance.Get();
}
bool DirectionManager::IsTargetSet() {
    return s.isTargetSet;
}
Vector3 DirectionManager::GetCurrentTargetPosition() {
    // Read anew on each call, so a moving target is followed. Once the object is gone the result
    // is the stored position, which OnSetTarget zeroed when it took the transform.
    if (const Engine::Transform* target = s.currentTargetTransform.Get()) return target->position();
    return s.currentTargetPosition;
}
const std::vector<Vector3>& DirectionManager::GetCurrentTargetPath() {
    return s.currentPath;
}
bool DirectionManager::IsPathfinding() {
    return s.isPathfinding;
}
bool DirectionManager::IsSearchInFlight() {
    return s.pathFindStarted;
}
bool DirectionManager::HasRoadProvider() {
    return s.roadsNavigationPathfindingPointProvider != nullptr;
}
bool DirectionManager::IsDirectionArrowOn() {
    return s.isDirectionArrowOn;
}
DirectionArrow* DirectionManager::SpawnedArrow() {
    return s.spawnedDirectionArrow.Get();
}

// Accepts a position or a transform and clears the other form, so that GetCurrentTargetPosition
// cannot answer with the old target. Arguments of another type leave the current target untouched.
void DirectionManager::OnSetTarget(const Events::EventArgs<>* args) {
    if (auto* position = Events::ArgsAs<EventArgs<Vector3>>(args)) {
        s.currentTargetPosition = position->value;
        s.currentTargetTransform.Reset();
    } else if (auto* target = Events::ArgsAs<EventArgs<Engine::Transform*>>(args)) {
        s.currentTargetTransform = target->value;
        s.currentTargetPosition = Vector3::zero();
    } else {
        return;
    }
    // The old target's route must not be shown for the new one, nor a search for it land later.
    ++s.targetGeneration;
    s.currentPath.clear();
    // Must be raised for the routine to go on: it ends at the first tick that finds this flag
    // down.
    s.isTargetSet = true;
    StartPathfinding();
    if (!s.isDirectionArrowOn) SpawnDirectionArrow();
}

// The routine is not stopped here; it ends by itself at its next tick. If a new target is set
// before that tick, the running routine simply carries on with it.
void DirectionManager::OnClearTarget() {
    s.currentTargetPosition = Vector3::zero();
    s.currentTargetTransform.Reset();
    s.isTargetSet = false;
    ++s.targetGeneration;
    s.currentPath.clear();
    // Always lowered, even when the arrow went with its parent: otherwise no later target would get one.
    if (s.isDirectionArrowOn) RemoveDirectionArrow();
}

// Destroys the arrow object only while its component still resolves, then empties both handles and
// lowers the flag in either case. It also zeroes the fixed target position, so it belongs to
// clearing a target, not to replacing an arrow.
void DirectionManager::RemoveDirectionArrow() {
    if (s.spawnedDirectionArrow.Get())
        if (Engine::GameObject* arrow = s.spawnedDirectionArrowObject.Get()) Engine::Object::Destroy(arrow);
    s.spawnedDirectionArrowObject.Reset();
    s.spawnedDirectionArrow.Reset();
    s.isDirectionArrowOn = false;
    s.currentTargetPosition = Vector3::zero();
}

void DirectionManager::OnEnteredVehicle(const Events::EventArgs<>* args) {
    auto* entered = Events::ArgsAs<EventArgs<Vehicles::IVehicle*>>(args);
    if (!entered || !entered->value) return;
    Engine::GameObject* vehicle = entered->value->GetGameObject();
    if (!vehicle) return;
    // Stored even when no arrow exists, so that one spawned later during the drive hangs on the
    // vehicle.
    s.targetParentTransform = vehicle->transform();
    if (DirectionArrow* arrow = s.spawnedDirectionArrow.Get()) {
        arrow->transform()->SetParent(vehicle->transform(), true);
        arrow->straightToTarget = false;
    }
}

// Serves both leaving a vehicle and spawning. The parent is updated first because
// SpawnDirectionArrow reads it. With no arrow wanted nothing more happens; an arrow that is wanted
// but gone, for example destroyed along with its vehicle, is made again; a live one moves to the
// character.
void DirectionManager::OnPlayerOnFoot() {
    s.targetParentTransform = CharacterTransform();
    if (!s.isDirectionArrowOn) return;
    DirectionArrow* arrow = s.spawnedDirectionArrow.Get();
    if (!arrow) {
        SpawnDirectionArrow();
        return;
    }
    arrow->transform()->SetParent(s.targetParentTransform.Get(), true);
    arrow->transform()->SetLocalPosition(Vector3::zero());
    arrow->straightToTarget = true;
}

// Without a provider RefreshPath returns early, even for straight paths, so the last path stays as
// it is until the city is loaded again or the target changes.
void DirectionManager::OnLoadGameScene() {
    s.roadsNavigationPathfindingPointProvider.reset();
}

void DirectionManager::OnGameSceneLoaded(const Events::EventArgs<>* args) {
    auto* scene = Events::ArgsAs<EventArgs<std::string>>(args);
    if (!scene || scene->value != kCitySceneName) return;
    s.roadsNavigationPathfindingPointProvider =
        std::make_shared<Pathfinding::NavigationPathfindingPointProvider>(kRoadNetwork);
    // An arrow that was wanted but did not survive the scene change is made again here; the target
    // itself is kept across loads.
    if (s.isDirectionArrowOn && !s.spawnedDirectionArrow.Get()) SpawnDirectionArrow();
}

// The handles and the flag are set only once the arrow component has been found. After a failed
// first spawn the flag is therefore still down, and the next target tries again.
void DirectionManager::SpawnDirectionArrow() {
    auto prefab = Engine::Templates::Get(directionArrowPrefab.key);
    if (!prefab) {
        directionLog.Error("no arrow template '" + directionArrowPrefab.key + "'", "SpawnDirectionArrow");
        return;
    }
    Engine::Transform* parent = s.targetParentTransform.Get();
    const Vector3 at = parent ? parent->position() : Vector3::zero();
    Engine::GameObject* arrowObject =
        Engine::Instantiate(*prefab, at, Engine::Quaternion::identity(), parent);
    // Overrides the spawn position: directly on the parent's origin, or at
    // kUnparentedArrowPosition when there is no parent.
    arrowObject->transform()->SetLocalPosition(parent ? Vector3::zero() : kUnparentedArrowPosition);
    auto* arrow = arrowObject->GetComponent<DirectionArrow>();
    if (!arrow) {
        directionLog.Error("arrow template '" + directionArrowPrefab.key + "' has no DirectionArrow",
                           "SpawnDirectionArrow");
        Engine::Object::Destroy(arrowObject);
        return;
    }
    s.spawnedDirectionArrowObject = arrowObject;
    s.spawnedDirectionArrow = arrow;
    s.isDirectionArrowOn = true;
    if (!Player::IsInVehicle()) arrow->straightToTarget = true;
}

// `isPathfinding` stays up as long as the routine runs, so setting several targets in a row does
// not stack up routines.
void DirectionManager::StartPathfinding() {
    if (s.isPathfinding) return;
    s.isPathfinding = true;
    StartRoutine(PathfindingRoutine());
}

Engine::Routine DirectionManager::PathfindingRoutine() {
    while (true) {
        // The wait comes first, so a new target has an empty path for about kRefreshInterval,
        // until the first refresh.
        co_await Engine::WaitForSeconds(kRefreshInterval);
        if (!s.isTargetSet) {
            s.isPathfinding = false;
            co_return;
        }
        RefreshPath();
    }
}

// Needs both a character and the road provider. With the default height of 12.5, a player at (0,
// 2, 0) and a target at (30, 2, 0) are 30 apart, under 40, and get the two-point path; a target at
// (40, 2, 0) is not under the limit and goes to the road search. A player at height 13 gets the
// straight path at any distance.
void DirectionManager::RefreshPath() {
    const Engine::Transform* character = CharacterTransform();
    if (!character || !s.roadsNavigationPathfindingPointProvider) return;
    const Vector3 p = character->position();
    const Vector3 t = GetCurrentTargetPosition();
    if (p.y > directPathHeight || Vector3::Distance(p, t) < kStraightDistance) {
        s.currentPath.assign({p, t});
        return;
    }
    // While a search is running the previous path stays in place and no second search is queued.
    if (s.pathFindStarted) return;
    // Raised before the call: if FindPath called back before returning, raising it afterwards
    // would leave it up and block later searches.
    s.pathFindStarted = true;
    const uint64_t searchedTarget = s.targetGeneration;
    Pathfinding::PathfindingManager::FindPath(
        p, t, s.roadsNavigationPathfindingPointProvider,
        [searchedTarget](bool success, const Pathfinding::PathfindingManager::Path& path) {
            OnPathFound(searchedTarget, success, path);
        });
}

// Builds the path as character, road points, target. Both ends use the positions of this moment,
// not those the search started from, because either may have moved since. A failed search keeps
// the earlier path.
void DirectionManager::OnPathFound(uint64_t searchedTarget, bool success,
                                   const Pathfinding::PathfindingManager::Path& path) {
    // Lowered before the stale test, so that a dropped result still frees the way for the new
    // target's search. A search begun at generation 3 that lands after a change to 4 is dropped,
    // and the next tick searches again.
    s.pathFindStarted = false;
    if (searchedTarget != s.targetGeneration || !success) return;
    s.currentPath.clear();
    if (const Engine::Transform* character = CharacterTransform())
        s.currentPath.push_back(character->position());
    for (const Pathfinding::IPathfindingPoint* point : path)
        if (point) s.currentPath.push_back(point->GetPosition());
    s.currentPath.push_back(GetCurrentTargetPosition());
}

// Replaces the whole state, so a field added to State is reset without a change here.
void DirectionManager::ResetForTesting() {
    s = State();
}
TOLVARAN_STATIC_RESET(&DirectionManager::ResetForTesting);

}  // namespace Keltra::Direction
