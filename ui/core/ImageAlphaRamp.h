#pragma once
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {
class Image;
}

namespace Keltra::UI {

// Moves an image's alpha towards 1 (Rise) or 0 (Fall) at `speed` per second of real time, so it goes on while
// game time is paused. Each frame the alpha still short of its bound takes one step and the routine waits a
// frame; once it has reached or passed the bound it is set exactly to it and the routine ends. A ramp that
// starts at its bound ends at once. Run it inside a routine of the caller: co_await
// ImageAlphaRamp::Rise(...).
class ImageAlphaRamp {
public:
    static Engine::Routine Rise(Engine::Handle<Engine::Image> image, float speed);
    static Engine::Routine Fall(Engine::Handle<Engine::Image> image, float speed);

private:
    static Engine::Routine Ramp(Engine::Handle<Engine::Image> image, float speed, bool rising);
};

}  // namespace Keltra::UI
