/*
 * Shows loading progress by copying the value carried by each progress event into an image's fill
 * amount, listening only between OnEnable and OnDisable.
 */
#include "ui/screens/LoadProgressBar.h"

#include "engine/canvas/Image.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"

namespace Keltra::UI {

TOLVARAN_COMPONENT(LoadProgressBar, "LoadProgressBar");

using Events::EventSystem;
using Events::Listener;

void LoadProgressBar::OnEnable() {
    // Clears the fill left from an earlier load before the first update arrives.
    if (progressBarImage) progressBarImage->SetFillAmount(0.0f);
    EventSystem::RegisterEventListener(GameEvent::LoadingProgressUpdate,
                                       Listener::Of(this, &LoadProgressBar::OnLoadingProgressUpdate));
}

void LoadProgressBar::OnDisable() {
    // Names the same event, object and method as the registration in OnEnable; keep the two in
    // step.
    EventSystem::UnRegisterEventListener(GameEvent::LoadingProgressUpdate,
                                         Listener::Of(this, &LoadProgressBar::OnLoadingProgressUpdate));
}

void LoadProgressBar::OnLoadingProgressUpdate(const Events::EventArgs<>* args) {
    // Arguments that do not yield a float payload are ignored and the bar keeps its fill.
    auto* progress = Events::ArgsAs<Events::EventArgs<float>>(args);
    if (progress && progressBarImage) progressBarImage->SetFillAmount(progress->value);
}

}  // namespace Keltra::UI
