/*
 * Turns fade requests into events and follows them with three flags. Fade and UnFade set the
 * flags, write the duration into the shared fadeArgs, register a one-time listener for the
 * completion event and only then raise the request; OnScreenFaded and OnScreenUnFaded settle the
 * flags when the answer comes. UnFade does nothing until a fade-out has completed.
 */
#include "framework/helpers/ScreenHelper.h"

#include "engine/core/StaticResets.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/globalconfig/GlobalConfig.h"

using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::GlobalConfigs::GlobalConfig;

Keltra::Events::EventArgs<float> ScreenHelper::fadeArgs{1.0f};
bool ScreenHelper::isFading = false;
bool ScreenHelper::isUnFading = false;
bool ScreenHelper::isFaded = false;

// Exactly -1 selects the configured time; any other number is passed on as it is, so Fade(0.0f)
// asks for zero seconds.
float ScreenHelper::Seconds(float timeOverride) {
    if (timeOverride != -1.0f) return timeOverride;
    return GlobalConfig::Get<float>(kFadeTimeConfig, 0.0f)->value;
}

void ScreenHelper::Fade(float timeOverride) {
    if (isFaded || isFading) return;
    isFading = true;
    isUnFading = false;
    fadeArgs.value = Seconds(timeOverride);
    // Registered before the request goes out, because a listener added afterwards would miss a
    // ScreenFaded raised during the call.
    EventSystem::RegisterEventListenerOneTime(GameEvent::ScreenFaded,
                                              Listener::Of(&ScreenHelper::OnScreenFaded));
    EventSystem::CallEvent(GameEvent::FadeScreen, fadeArgs);
}

void ScreenHelper::UnFade(float timeOverride) {
    if (!isFaded || isUnFading) return;
    isUnFading = true;
    isFaded = false;
    fadeArgs.value = Seconds(timeOverride);
    EventSystem::RegisterEventListenerOneTime(GameEvent::ScreenUnFaded,
                                              Listener::Of(&ScreenHelper::OnScreenUnFaded));
    EventSystem::CallEvent(GameEvent::UnFadeScreen, fadeArgs);
}

void ScreenHelper::OnScreenFaded() {
    isFaded = true;
    isFading = false;
}

void ScreenHelper::OnScreenUnFaded() {
    isUnFading = false;
}

void ScreenHelper::ResetForTesting() {
    isFading = isUnFading = isFaded = false;
    fadeArgs.value = 1.0f;
    EventSystem::UnRegisterEventListener(GameEvent::ScreenFaded, Listener::Of(&ScreenHelper::OnScreenFaded));
    EventSystem::UnRegisterEventListener(GameEvent::ScreenUnFaded,
                                         Listener::Of(&ScreenHelper::OnScreenUnFaded));
}
TOLVARAN_STATIC_RESET(&ScreenHelper::ResetForTesting);
