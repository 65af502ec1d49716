/*
 * Asks for scene loads through events and keeps a second request from going out while one of the
 * same kind is running. A request sets its flag, registers listeners for the outcome and then
 * raises LoadGameScene with the scene name. The loaded or failed event clears the flag, which
 * allows the next request.
 */
#include "framework/helpers/SceneHelper.h"

#include "engine/core/StaticResets.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/OtherGameEvents.h"

using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

// One argument object shared by both kinds of request. Each request overwrites the name, so a
// listener that needs it later must copy it.
Keltra::Events::EventArgs<std::string> SceneHelper::loadSceneArgs{std::string()};
// Separate flags: a game scene load in progress does not block a request for the menu, or the
// other way round.
bool SceneHelper::isLoadingScene = false;
bool SceneHelper::isLoadingMenu = false;

namespace {
constexpr const char* kMenuSceneName = "Menu";
}  // namespace

// One handler serves both kinds of load and tells them apart by the scene name in the event.
void SceneHelper::ListenForFailure() {
    EventSystem::RegisterEventListener(OtherGameEvents::GameSceneLoadFailed,
                                       Listener::Of(&SceneHelper::OnGameSceneLoadFailed));
}

void SceneHelper::LoadGameScene(const std::string& sceneName) {
    if (isLoadingScene) return;
    // The flag and the listeners are set before the event goes out, so a load that ends or fails
    // during the call is still noticed.
    isLoadingScene = true;
    loadSceneArgs.value = sceneName;
    EventSystem::RegisterEventListenerOneTime(GameEvent::GameSceneLoaded,
                                              Listener::Of(&SceneHelper::OnGameSceneLoaded));
    ListenForFailure();
    EventSystem::CallEvent(GameEvent::LoadGameScene, loadSceneArgs);
}

// Raises the same event as a game scene, with "Menu" as the name, but waits for MenuSceneLoaded.
void SceneHelper::LoadMenuScene() {
    if (isLoadingMenu) return;
    isLoadingMenu = true;
    loadSceneArgs.value = kMenuSceneName;
    EventSystem::RegisterEventListenerOneTime(GameEvent::MenuSceneLoaded,
                                              Listener::Of(&SceneHelper::OnMenuSceneLoaded));
    ListenForFailure();
    EventSystem::CallEvent(GameEvent::LoadGameScene, loadSceneArgs);
}

void SceneHelper::OnGameSceneLoaded() {
    isLoadingScene = false;
}

void SceneHelper::OnMenuSceneLoaded() {
    isLoadingMenu = false;
}

void SceneHelper::OnGameSceneLoadFailed(const Keltra::Events::EventArgs<>* args) {
    auto* failed = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<std::string>>(args);
    // Without a scene name there is no telling which load failed, so both flags stay as they are.
    if (!failed) return;
    if (failed->value == kMenuSceneName) {
        isLoadingMenu = false;
        // The one-time listener has not fired after a failure. It is removed here so that it does
        // not linger beside the one the next request registers.
        EventSystem::UnRegisterEventListener(GameEvent::MenuSceneLoaded,
                                             Listener::Of(&SceneHelper::OnMenuSceneLoaded));
    } else {
        isLoadingScene = false;
        EventSystem::UnRegisterEventListener(GameEvent::GameSceneLoaded,
                                             Listener::Of(&SceneHelper::OnGameSceneLoaded));
    }
}

void SceneHelper::ResetForTesting() {
    isLoadingScene = false;
    isLoadingMenu = false;
    loadSceneArgs.value.clear();
    EventSystem::UnRegisterEventListener(GameEvent::GameSceneLoaded,
                                         Listener::Of(&SceneHelper::OnGameSceneLoaded));
    EventSystem::UnRegisterEventListener(GameEvent::MenuSceneLoaded,
                                         Listener::Of(&SceneHelper::OnMenuSceneLoaded));
    EventSystem::UnRegisterEventListener(OtherGameEvents::GameSceneLoadFailed,
                                         Listener::Of(&SceneHelper::OnGameSceneLoadFailed));
}
TOLVARAN_STATIC_RESET(&SceneHelper::ResetForTesting);
