#include "ui/core/ImageAlphaRamp.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/Image.h"
#include "engine/core/Time.h"

namespace Keltra::UI {

Engine::Routine ImageAlphaRamp::Rise(Engine::Handle<Engine::Image> image, float speed) {
    return Ramp(image, speed, true);
}

Engine::Routine ImageAlphaRamp::Fall(Engine::Handle<Engine::Image> image, float speed) {
    return Ramp(image, speed, false);
}

Engine::Routine ImageAlphaRamp::Ramp(Engine::Handle<Engine::Image> image, float speed, bool rising) {
    if (!image) co_return;
    Engine::Color colour = image->color();
    const float bound = rising ? 1.0f : 0.0f;
    float alpha = colour.a;
    while (rising ? alpha < bound : alpha > bound) {
        const float step = Engine::Time::unscaledDeltaTime() * speed;
        alpha = rising ? alpha + step : alpha - step;
        // The shortest fades have an infinite speed, which times a zero frame time is no number: done.
        if (std::isnan(alpha)) alpha = bound;
        // A very short fade overshoots: the colour itself never leaves [0, 1].
        colour.a = std::clamp(alpha, 0.0f, 1.0f);
        image->SetColor(colour);
        co_await Engine::NextFrame();
        if (!image) co_return;
    }
    colour.a = bound;
    image->SetColor(colour);
}

}  // namespace Keltra::UI
