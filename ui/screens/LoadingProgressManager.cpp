/*
 * Turns two global events into SetActive calls on the object behind one handle. Awake and
 * OnDestroy both go through RegisterListeners, so adding and removing name the same events and
 * methods.
 */
#include "ui/screens/LoadingProgressManager.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"

namespace Keltra::UI {

TOLVARAN_COMPONENT(LoadingProgressManager, "LoadingProgressManager");

using Events::EventSystem;
using Events::Listener;

void LoadingProgressManager::Awake() {
    RegisterListeners(true);
}

void LoadingProgressManager::OnDestroy() {
    RegisterListeners(false);
}

void LoadingProgressManager::RegisterListeners(bool add) {
    // Both listeners are built anew on each call, so removal relies on the same object and method
    // matching what was registered earlier.
    const Listener show = Listener::Of(this, &LoadingProgressManager::OnShow);
    const Listener hide = Listener::Of(this, &LoadingProgressManager::OnHide);
    if (add) {
        EventSystem::RegisterEventListener(kShowEvent, show);
        EventSystem::RegisterEventListener(kHideEvent, hide);
    } else {
        EventSystem::UnRegisterEventListener(kShowEvent, show);
        EventSystem::UnRegisterEventListener(kHideEvent, hide);
    }
}

void LoadingProgressManager::OnShow() {
    // An empty handle makes the event a no-op.
    if (Engine::GameObject* progress = loadingProgress.Get()) progress->SetActive(true);
}

void LoadingProgressManager::OnHide() {
    if (Engine::GameObject* progress = loadingProgress.Get()) progress->SetActive(false);
}

}  // namespace Keltra::UI
