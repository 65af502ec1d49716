#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Color.h"

namespace Keltra::Looks {

// Who a figure is dressed as: the player's own outfit, a passer-by, a police officer (uniform and cap) or a
// gang member.
enum class FigureStyle { Player, Civilian, Police, Enemy };

FigureStyle FigureStyleFromName(const std::string& name);
const char* FigureStyleName(FigureStyle style);

// One person's colours and height, all drawn from `seed` alone (never from the engine generator, so
// dressing a crowd leaves every other random draw of a run where it was).
struct FigureLook {
    Engine::Color skin;
    Engine::Color hair;
    Engine::Color shirt;
    Engine::Color trousers;
    Engine::Color shoes;
    // Body height over the standard 1.8 m figure: within a few percent either way.
    float height = 1.0f;
    bool cap = false;
    Engine::Color capColor;

    static FigureLook FromSeed(FigureStyle style, uint32_t seed);
};

}  // namespace Keltra::Looks
