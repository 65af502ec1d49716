/*
 * Recognises a tap gesture from pointer-down events. OnPointerDown turns a position into a
 * quadrant and Count compares it with the one quadrant expected next, first forward through
 * Sequence, then backward. The four counters together give the position in the current pass, and
 * forwardPatternComplete tells which pass it is. In release builds Init registers no listener.
 */
#include "framework/logs/AccessPattern.h"

#include "framework/events/EventSystem.h"

namespace Keltra::Commands {

int AccessPattern::topLeftCount = 0;
int AccessPattern::topRightCount = 0;
int AccessPattern::bottomLeftCount = 0;
int AccessPattern::bottomRightCount = 0;
bool AccessPattern::forwardPatternComplete = false;
int AccessPattern::completedCount = 0;

namespace {
Engine::Vector2 screenSize{1920.0f, 1080.0f};
}

const std::vector<AccessPattern::Quadrant>& AccessPattern::Sequence() {
    static const std::vector<Quadrant> sequence{Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomRight,
                                                Quadrant::BottomLeft, Quadrant::TopLeft};
    return sequence;
}

void AccessPattern::Init() {
#ifndef TOLVARAN_RELEASE
    Events::EventSystem::RegisterEventListener("CommonInputPointerDown",
                                               Events::Listener::Of(&AccessPattern::OnPointerDown));
#endif
}

void AccessPattern::SetScreenSize(Engine::Vector2 size) {
    screenSize = size;
}

// The middle lines belong to the right and the top: on 1920 by 1080, (960, 540) is TopRight and
// (959, 540) is TopLeft.
AccessPattern::Quadrant AccessPattern::Classify(Engine::Vector2 position) {
    const bool right = position.x >= screenSize.x * 0.5f;
    const bool top = position.y >= screenSize.y * 0.5f;
    if (top) return right ? Quadrant::TopRight : Quadrant::TopLeft;
    return right ? Quadrant::BottomRight : Quadrant::BottomLeft;
}

void AccessPattern::OnPointerDown(const Events::EventArgs<>* args) {
    if (auto* a = Events::ArgsAs<Events::EventArgs<Engine::Vector2>>(args)) Count(Classify(a->value));
}

void AccessPattern::Count(Quadrant q) {
    const std::vector<Quadrant>& sequence = Sequence();
    const int progress = topLeftCount + topRightCount + bottomLeftCount + bottomRightCount;
    // With five steps, backward progress 1 expects sequence[5 - 1 - 1], which is BottomLeft.
    const Quadrant expected =
        forwardPatternComplete ? sequence[sequence.size() - 1 - progress] : sequence[progress];
    // A wrong tap discards both passes and is not itself counted as the start of a new try.
    if (q != expected) {
        ResetCounts();
        forwardPatternComplete = false;
        return;
    }
    switch (q) {
        case Quadrant::TopLeft:
            ++topLeftCount;
            break;
        case Quadrant::TopRight:
            ++topRightCount;
            break;
        case Quadrant::BottomLeft:
            ++bottomLeftCount;
            break;
        case Quadrant::BottomRight:
            ++bottomRightCount;
            break;
    }
    // The fifth tap has progress 4, and 4 + 1 is no longer below 5, so the pass ends here.
    if (progress + 1 < static_cast<int>(sequence.size())) return;
    ResetCounts();
    if (!forwardPatternComplete) {
        forwardPatternComplete = true;
        return;
    }
    forwardPatternComplete = false;
    AccessPatternsDone();
}

void AccessPattern::ResetCounts() {
    topLeftCount = topRightCount = bottomLeftCount = bottomRightCount = 0;
}

void AccessPattern::AccessPatternsDone() {
    ++completedCount;
}

}  // namespace Keltra::Commands
