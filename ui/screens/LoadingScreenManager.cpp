/*
 * Answers show and hide requests by switching one screen object, then confirms each with an event
 * of its own. Awake and OnDestroy share RegisterListeners, which keeps the two event and method
 * pairs identical on the way in and out.
 */
#include "ui/screens/LoadingScreenManager.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"

namespace Keltra::UI {

TOLVARAN_COMPONENT(LoadingScreenManager, "LoadingScreenManager");

using Events::EventSystem;
using Events::Listener;

void LoadingScreenManager::Awake() {
    RegisterListeners(true);
}

void LoadingScreenManager::OnDestroy() {
    RegisterListeners(false);
}

void LoadingScreenManager::RegisterListeners(bool add) {
    const Listener show = Listener::Of(this, &LoadingScreenManager::OnShowLoadingScreen);
    const Listener hide = Listener::Of(this, &LoadingScreenManager::OnHideLoadingScreen);
    if (add) {
        EventSystem::RegisterEventListener(GameEvent::ShowLoadingScreen, show);
        EventSystem::RegisterEventListener(GameEvent::HideLoadingScreen, hide);
    } else {
        EventSystem::UnRegisterEventListener(GameEvent::ShowLoadingScreen, show);
        EventSystem::UnRegisterEventListener(GameEvent::HideLoadingScreen, hide);
    }
}

void LoadingScreenManager::OnShowLoadingScreen() {
    Engine::GameObject* screen = loadingScreen.Get();
    // Without a screen no confirmation is raised either, so code waiting for it hears nothing.
    if (!screen) return;
    screen->SetActive(true);
    // Raised after the switch, so listeners find the screen already active. A repeated request
    // raises it again.
    EventSystem::CallEvent(GameEvent::LoadingScreenShown);
}

void LoadingScreenManager::OnHideLoadingScreen() {
    Engine::GameObject* screen = loadingScreen.Get();
    if (!screen) return;
    screen->SetActive(false);
    EventSystem::CallEvent(GameEvent::LoadingScreenHidden);
}

}  // namespace Keltra::UI
