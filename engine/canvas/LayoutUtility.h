#pragma once

namespace Engine {

class RectTransform;
class ILayoutElement;

// What the layout elements of a node say together. Of the enabled elements on the node, those with the
// highest priority that give a value (not negative) decide, by their largest value; preferred is never below
// min.
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform* rect, int axis);
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, 0); }
    static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, 1); }

    using Property = float (*)(const ILayoutElement&);
    static float GetLayoutProperty(const RectTransform* rect, Property property, float defaultValue);
};

}  // namespace Engine
