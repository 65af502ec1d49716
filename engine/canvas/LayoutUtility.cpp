#include "engine/canvas/LayoutUtility.h"

#include "engine/canvas/LayoutInterfaces.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/GameObject.h"

namespace Engine {

float LayoutUtility::GetLayoutProperty(const RectTransform* rect, Property property, float defaultValue) {
    if (!rect || !rect->gameObject()) return defaultValue;
    float value = defaultValue;
    int priority = -2147483647;
    for (const auto& c : rect->gameObject()->components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e || !c->isActiveAndEnabled()) continue;
        const float v = property(*e);
        if (v < 0.0f) continue;
        const int p = e->layoutPriority();
        if (p > priority) {
            priority = p;
            value = v;
        } else if (p == priority && v > value) {
            value = v;
        }
    }
    return value;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f)
                     : GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    const float preferred =
        axis == 0 ? GetLayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f)
                  : GetLayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f);
    return preferred > GetMinSize(rect, axis) ? preferred : GetMinSize(rect, axis);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f)
                     : GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

}  // namespace Engine
