/*
 * Runs the screen fades as routines started by two global events. Each request stops whatever fade
 * is running, records its host and id in one static state, and starts a routine that ramps the
 * image's alpha and raises the finishing event. The state is shared by every instance, so a
 * request handled by one fader also stops a fade hosted by another.
 */
#include "ui/screens/ScreenFadingManager.h"

#include <algorithm>
#include <limits>

#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/Image.h"
#include "engine/core/StaticResets.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/Log.h"
#include "ui/core/ImageAlphaRamp.h"

namespace Keltra::UI {

TOLVARAN_COMPONENT(ScreenFadingManager, "ScreenFadingManager");

using Events::EventSystem;
using Events::Listener;

namespace {

const Logs::Log log("ScreenFadingManager");

struct State {
    bool isFading = false;
    bool isUnFading = false;
    // The running fade routines and the fader hosting them.
    Engine::RoutineId fadingCoroutine = 0;
    Engine::RoutineId unfadingCoroutine = 0;
    Engine::Handle<ScreenFadingManager> fadingHost;
    Engine::Handle<ScreenFadingManager> unfadingHost;
};

State& S() {
    static State state;
    return state;
}

// Stops the routine on the fader that started it, which may not be the one handling the request.
// If that host is gone, only the record is cleared.
void Stop(Engine::Handle<ScreenFadingManager>& host, Engine::RoutineId& routine) {
    if (ScreenFadingManager* h = host.Get()) h->StopRoutine(routine);
    routine = 0;
    host = nullptr;
}

}  // namespace

bool ScreenFadingManager::IsFading() {
    return S().isFading;
}
bool ScreenFadingManager::IsUnFading() {
    return S().isUnFading;
}

void ScreenFadingManager::Awake() {
    RegisterListeners(true);
}

void ScreenFadingManager::OnDestroy() {
    RegisterListeners(false);
}

void ScreenFadingManager::RegisterListeners(bool add) {
    const Listener fade = Listener::Of(this, &ScreenFadingManager::OnFadeScreen);
    const Listener unfade = Listener::Of(this, &ScreenFadingManager::OnUnFadeScreen);
    if (add) {
        EventSystem::RegisterEventListener(GameEvent::FadeScreen, fade);
        EventSystem::RegisterEventListener(GameEvent::UnFadeScreen, unfade);
    } else {
        EventSystem::UnRegisterEventListener(GameEvent::FadeScreen, fade);
        EventSystem::UnRegisterEventListener(GameEvent::UnFadeScreen, unfade);
    }
}

float ScreenFadingManager::DurationOf(const Events::EventArgs<>* args) {
    float seconds = kDefaultDuration;
    if (auto* a = Events::ArgsAs<Events::EventArgs<float>>(args)) seconds = a->value;
    // At least the smallest positive float: a fade of zero or less finishes in one step instead of dividing
    // by zero.
    return std::clamp(seconds, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max());
}

void ScreenFadingManager::OnFadeScreen(const Events::EventArgs<>* args) {
    State& s = S();
    Stop(s.unfadingHost, s.unfadingCoroutine);
    // A stopped routine does not reach its own clean-up lines, so the flag is cleared here.
    s.isUnFading = false;
    // A second fade-out restarts from the reached alpha rather than ramping twice as fast beside the first.
    Stop(s.fadingHost, s.fadingCoroutine);
    s.isFading = false;
    // Set before the start, because the routine may clear it again before StartRoutine returns.
    s.fadingHost = this;
    const Engine::RoutineId id = StartRoutine(FadeRoutine(DurationOf(args)));
    // A routine that already ended, for example for lack of an image, must not leave its dead id
    // behind.
    if (IsRoutineRunning(id)) s.fadingCoroutine = id;
}

void ScreenFadingManager::OnUnFadeScreen(const Events::EventArgs<>* args) {
    State& s = S();
    Stop(s.fadingHost, s.fadingCoroutine);
    s.isFading = false;
    Stop(s.unfadingHost, s.unfadingCoroutine);
    // Set before the routine runs, unlike isFading, which FadeRoutine sets only once it has found
    // an image.
    s.isUnFading = true;
    s.unfadingHost = this;
    const Engine::RoutineId id = StartRoutine(UnFadeRoutine(DurationOf(args)));
    if (IsRoutineRunning(id)) s.unfadingCoroutine = id;
}

Engine::Routine ScreenFadingManager::FadeRoutine(float duration) {
    State& s = S();
    if (!screenFaderImage) {
        // This exit raises no ScreenFaded, so a caller waiting for that event gets no answer.
        s.fadingHost = nullptr;
        log.Warning("no fader image: the screen is not faded", "FadeScreen");
        co_return;
    }
    screenFaderImage->SetEnabled(true);
    if (graphicRaycaster) graphicRaycaster->SetEnabled(true);
    s.isFading = true;
    // The ramp takes a rate, not a time: a duration of 2 s gives 0.5 alpha per second.
    co_await ImageAlphaRamp::Rise(screenFaderImage, 1.0f / duration);
    // The record is cleared before the event, so a listener that asks for an unfade at once does
    // not stop the routine that is still raising it.
    s.isFading = false;
    s.fadingCoroutine = 0;
    s.fadingHost = nullptr;
    EventSystem::CallEvent(GameEvent::ScreenFaded);
}

Engine::Routine ScreenFadingManager::UnFadeRoutine(float duration) {
    State& s = S();
    if (!screenFaderImage) {
        s.isUnFading = false;
        s.unfadingHost = nullptr;
        log.Warning("no fader image: nothing to unfade", "UnFadeScreen");
        co_return;
    }
    // Touches are let through before the ramp, not after it, so the UI responds while the image is
    // still clearing.
    if (graphicRaycaster) graphicRaycaster->SetEnabled(false);
    co_await ImageAlphaRamp::Fall(screenFaderImage, 1.0f / duration);
    s.isUnFading = false;
    s.unfadingCoroutine = 0;
    s.unfadingHost = nullptr;
    EventSystem::CallEvent(GameEvent::ScreenUnFaded);
}

// Flags, ids and hosts are replaced together, so no id is left without its host.
void ScreenFadingManager::ResetForTesting() {
    S() = State{};
}
TOLVARAN_STATIC_RESET(&ScreenFadingManager::ResetForTesting);

}  // namespace Keltra::UI
