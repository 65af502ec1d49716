/*
 * Reads the minimum or preferred size of its own node on one axis and writes it back as the node's
 * size, with one setter for the horizontal and one for the vertical axis.
 */
#include "engine/canvas/ContentSizeFitter.h"

#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/LayoutUtility.h"
#include "engine/canvas/RectTransform.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(ContentSizeFitter, "ContentSizeFitter");

void ContentSizeFitter::Fit(int axis, FitMode mode) {
    if (mode == FitMode::Unconstrained) return;
    RectTransform* rt = RectTransform::Of(gameObject());
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                                : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                  size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    Fit(0, horizontalFit);
}
void ContentSizeFitter::SetLayoutVertical() {
    Fit(1, verticalFit);
}

std::size_t ContentSizeFitter::LayoutSettings() const {
    // The modes are plain public fields with no setter to bump the layout version, so this value
    // represents them while the component is watched.
    return MixLayoutSetting(MixLayoutSetting(0, static_cast<int>(horizontalFit)),
                            static_cast<int>(verticalFit));
}

void ContentSizeFitter::OnEnable() {
    RectTransform::BumpLayoutVersion();
    CanvasSystem::Get().WatchLayoutSettings(this, this);
}

void ContentSizeFitter::OnDisable() {
    RectTransform::BumpLayoutVersion();
    // Current() may be null here, so disabling works without a canvas system.
    if (CanvasSystem* system = CanvasSystem::Current()) system->UnwatchLayoutSettings(this);
}

}  // namespace Engine
