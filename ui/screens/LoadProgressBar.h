#pragma once
#include "engine/canvas/Image.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/events/EventArgs.h"

namespace Keltra::UI {

// Shows map-loading progress: while enabled, each "LoadingProgressUpdate" (EventArgs<float>, 0 to 1) becomes
// the fill of its image; enabling it starts again from an empty bar.
class LoadProgressBar : public Engine::Behaviour {
public:
    Engine::Handle<Engine::Image> progressBarImage;

    static void Reflect(Engine::Reflector<LoadProgressBar>& r) {
        r.Field("progressBarImage", &LoadProgressBar::progressBarImage);
    }
    const char* TypeName() const override { return "LoadProgressBar"; }
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLoadingProgressUpdate(const Events::EventArgs<>* args);
};

}  // namespace Keltra::UI
