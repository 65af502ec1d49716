/*
 * Keeps a process-wide map from game scene name to spawn position: each component adds its own
 * position in Awake and takes it out in OnDestroy, and GetEntryPoint looks it up in between.
 */
#include "gameflow/spawning/GameSceneEntryPoint.h"

#include "engine/core/GameObject.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/logs/Log.h"

namespace Keltra::Spawning {

TOLVARAN_COMPONENT(GameSceneEntryPoint, "GameSceneEntryPoint");

namespace {
const Logs::Log log("GameSceneEntryPoint");
}

std::map<std::string, Engine::Vector3>& GameSceneEntryPoint::EntryPoints() {
    static std::map<std::string, Engine::Vector3> entryPoints;
    return entryPoints;
}

// On a miss the output is set to zero, so callers must check the result to tell that from a real
// position.
bool GameSceneEntryPoint::GetEntryPoint(const std::string& gameSceneName, Engine::Vector3& entryPoint) {
    auto it = EntryPoints().find(gameSceneName);
    if (it == EntryPoints().end()) {
        entryPoint = Engine::Vector3::zero();
        return false;
    }
    entryPoint = it->second;
    return true;
}

void GameSceneEntryPoint::Awake() {
    // The first entry point for a name wins, and its position is copied now, so later movement has
    // no effect.
    if (!EntryPoints().emplace(gameSceneName, transform()->position()).second) {
        log.Error("a second entry point for '" + gameSceneName + "' on " + gameObject()->name + " is ignored",
                  "Awake");
        return;
    }
    registered_ = true;
}

void GameSceneEntryPoint::OnDestroy() {
    // A rejected duplicate must not erase the entry that belongs to the first one.
    if (registered_) EntryPoints().erase(gameSceneName);
    registered_ = false;
}

void GameSceneEntryPoint::ResetForTesting() {
    EntryPoints().clear();
}
TOLVARAN_STATIC_RESET(&GameSceneEntryPoint::ResetForTesting);

}  // namespace Keltra::Spawning
