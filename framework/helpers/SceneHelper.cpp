#include "framework/helpers/SceneHelper.h"

#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"

using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

Keltra::Events::EventArgs<std::string> SceneHelper::loadSceneArgs{std::string()};
bool SceneHelper::isLoadingScene = false;
bool SceneHelper::isLoadingMenu = false;

void SceneHelper::LoadGameScene(const std::string& sceneName) {
    if (isLoadingScene) return;
    isLoadingScene = true;
    loadSceneArgs.value = sceneName;
    EventSystem::RegisterEventListenerOneTime(GameEvent::GameSceneLoaded,
                                              Listener::Of(&SceneHelper::OnGameSceneLoaded));
    EventSystem::CallEvent(GameEvent::LoadGameScene, loadSceneArgs);
}

void SceneHelper::LoadMenuScene() {
    if (isLoadingMenu) return;
    isLoadingMenu = true;
    loadSceneArgs.value = "Menu";
    EventSystem::RegisterEventListenerOneTime(GameEvent::MenuSceneLoaded,
                                              Listener::Of(&SceneHelper::OnMenuSceneLoaded));
    EventSystem::CallEvent(GameEvent::LoadGameScene, loadSceneArgs);
}

void SceneHelper::OnGameSceneLoaded() {
    isLoadingScene = false;
}

void SceneHelper::OnMenuSceneLoaded() {
    isLoadingMenu = false;
}

void SceneHelper::ResetForTests() {
    isLoadingScene = false;
    isLoadingMenu = false;
    loadSceneArgs.value.clear();
    EventSystem::UnRegisterEventListener(GameEvent::GameSceneLoaded,
                                         Listener::Of(&SceneHelper::OnGameSceneLoaded));
    EventSystem::UnRegisterEventListener(GameEvent::MenuSceneLoaded,
                                         Listener::Of(&SceneHelper::OnMenuSceneLoaded));
}
