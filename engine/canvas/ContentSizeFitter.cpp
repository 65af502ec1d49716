#include "engine/canvas/ContentSizeFitter.h"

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

}  // namespace Engine
