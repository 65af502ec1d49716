/*
 * Start runs the start-up hooks and OnInitComplete moves on to the following scene, for example
 * from build index 1 to 2.
 */
#include "framework/initialization/InitScene.h"

#include "engine/core/Scene.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/initialization/InitializationManager.h"

namespace Keltra::Initialization {

TOLVARAN_COMPONENT(InitScene, "InitScene");

void InitScene::Start() {
    // Must come before InitializeAll, which raises the event before it returns; registered later,
    // the listener would miss it.
    Events::EventSystem::RegisterEventListenerOneTime(OtherGameEvents::InitializationCompleted,
                                                      Events::Listener::Of(this, &InitScene::OnInitComplete));
    InitializationManager::InitializeAll();
}

void InitScene::OnInitComplete() {
    Engine::Scene* active = Engine::SceneManager::GetActiveScene();
    if (active) Engine::SceneManager::LoadSceneAsync(active->buildIndex + 1);
}

}  // namespace Keltra::Initialization
