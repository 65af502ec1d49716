/*
 * Merges the sizes reported by the layout elements on one node into a single number per property
 * and axis. The public getters pick a property with a small lambda and pass it to
 * GetLayoutProperty, which does the choosing. Nothing is cached, so each call asks the elements
 * again.
 */
#include "engine/canvas/LayoutUtility.h"

#include "engine/canvas/LayoutInterfaces.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UINode.h"
#include "engine/core/GameObject.h"

namespace Engine {

// For opinions of 200 at priority 0, and 100 and 120 at priority 1, the result is 120: the higher
// priority replaces the value, then the tie takes the larger. A null rectangle, or a node where no
// enabled element has an opinion, yields the default.
float LayoutUtility::GetLayoutProperty(const RectTransform* rect, Property property, float defaultValue) {
    if (!rect || !rect->gameObject()) return defaultValue;
    float value = defaultValue;
    // Starts near the bottom of the int range so that the first opinion replaces the default, even
    // at a negative priority.
    int priority = -2147483647;
    const UINode& node = UINode::Of(rect->gameObject());
    for (std::size_t i = 0; i < node.layout.size(); ++i) {
        const UINode::LayoutPart part = node.layout[i];
        ILayoutElement* e = part.element;
        if (!e || !part.component->isActiveAndEnabled()) continue;
        const float v = property(*e);
        // Must come before the priority test, or a high-priority element without an opinion would
        // hide lower ones that have one.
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
    // The two values may come from different elements, so they can disagree: a minimum of 80 with
    // a preferred size of 50 gives 80.
    return preferred > GetMinSize(rect, axis) ? preferred : GetMinSize(rect, axis);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f)
                     : GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

}  // namespace Engine
