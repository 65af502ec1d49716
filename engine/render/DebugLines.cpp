/*
 * Queues debug lines on the render system, each stamped with its expiry in unscaled time, so
 * slowed game time doesn't prolong them. Without a render system, lines are dropped and readers
 * get an empty list.
 */
#include "engine/render/DebugLines.h"

#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

void DebugLines::DrawLine(Vector3 from, Vector3 to, Color color, float duration, bool depthTest) {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) return;
    const double now = Time::unscaledTimeAsDouble();
    rs->debugLines_.push_back({from, to, color, duration > 0 ? now + duration : now, depthTest});
}

const std::vector<DebugLines::Line>& DebugLines::lines() {
    static const std::vector<Line> none;
    RenderSystem* rs = RenderSystem::Find();
    return rs ? rs->debugLines_ : none;
}

}  // namespace Engine
