/*
 * Waits in a routine, so that only this component is suspended, then logs a line and asks for
 * build index 1 asynchronously.
 */
#include "framework/initialization/LoadInit.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/ComponentRegistry.h"

namespace Keltra::Initialization {

TOLVARAN_COMPONENT(LoadInit, "LoadInit");

void LoadInit::Start() {
    StartRoutine(LoadInitScene());
}

Engine::Routine LoadInit::LoadInitScene() {
    co_await Engine::WaitForSeconds(0.3);
    Engine::EngineLog::Info("Loading Init scene");
    Engine::SceneManager::LoadSceneAsync(1);
}

}  // namespace Keltra::Initialization
