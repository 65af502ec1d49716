#pragma once
#include <vector>

#include "engine/math/Vector2.h"
#include "framework/events/EventArgs.h"

namespace Keltra::Commands {

// A hidden tap gesture for developer tools on a device: the quadrant sequence tapped forward, then backward.
// It listens to "CommonInputPointerDown" (EventArgs<Engine::Vector2>, a screen position with y up).
class AccessPattern {
public:
    enum class Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };

    // Start-up hook (order 0).
    static void Init();

    // The developer setting: the quadrants to tap forward (then the same backward).
    static const std::vector<Quadrant>& Sequence();
    // The screen the positions are measured on; the windowed game keeps it in step with the window.
    static void SetScreenSize(Engine::Vector2 size);
    static Quadrant Classify(Engine::Vector2 position);

    static void OnPointerDown(const Events::EventArgs<>* args);

    static int topLeftCount;
    static int topRightCount;
    static int bottomLeftCount;
    static int bottomRightCount;
    static bool forwardPatternComplete;
    // How many times the whole gesture was completed.
    static int completedCount;

private:
    static void Count(Quadrant q);
    static void ResetCounts();
    static void AccessPatternsDone();
};

}  // namespace Keltra::Commands
