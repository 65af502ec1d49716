#pragma once
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/Image.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/events/EventArgs.h"

namespace Keltra::UI {

// The full-screen fader. "FadeScreen" ramps its image to opaque and raises "ScreenFaded"; "UnFadeScreen"
// ramps it clear and raises "ScreenUnFaded". Both take an optional EventArgs<float> duration in seconds
// (default 1; zero or less finishes in one step). A request cuts a running one and goes on from the alpha it
// reached. From the start of a fade-out until an unfade begins the fader's raycaster blocks every touch to
// the UI below. Fades run in real time, so they work while game time is paused. Lives on a persistent
// object and listens from creation to destruction.
class ScreenFadingManager : public Engine::Behaviour {
public:
    static constexpr float kDefaultDuration = 1.0f;

    Engine::Handle<Engine::Image> screenFaderImage;
    Engine::Handle<Engine::GraphicRaycaster> graphicRaycaster;

    // A fade to opaque (or clear) is running.
    static bool IsFading();
    static bool IsUnFading();

    static void Reflect(Engine::Reflector<ScreenFadingManager>& r) {
        r.Field("screenFaderImage", &ScreenFadingManager::screenFaderImage)
            .Field("graphicRaycaster", &ScreenFadingManager::graphicRaycaster);
    }
    const char* TypeName() const override { return "ScreenFadingManager"; }
    void Awake() override;
    void OnDestroy() override;

    // Forgets the fade state (tests).
    static void ResetForTesting();

private:
    void OnFadeScreen(const Events::EventArgs<>* args);
    void OnUnFadeScreen(const Events::EventArgs<>* args);
    void RegisterListeners(bool add);
    static float DurationOf(const Events::EventArgs<>* args);

    Engine::Routine FadeRoutine(float duration);
    Engine::Routine UnFadeRoutine(float duration);
};

}  // namespace Keltra::UI
