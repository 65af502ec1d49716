#pragma once
#include <vector>

#include "engine/canvas/CanvasTypes.h"
#include "engine/canvas/LayoutInterfaces.h"
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace Engine {

class RectTransform;

// Base of the layout groups: arranges the node's active children (those not ignoring layout) inside its
// rectangle minus the padding. Subclasses compute their sizes in CalculateLayoutInputHorizontal/Vertical (the
// base collects the children there first) and place children in SetLayoutHorizontal/Vertical with
// SetChildAlongAxis, which anchors a child to the top-left corner and sets its position and size on one axis.
// The fields take effect at the next UI pass (it sees them change through LayoutSettings); SetDirty makes
// pointer hits see them sooner.
class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override = 0;
    std::size_t LayoutSettings() const override;

    float minWidth() const override { return totalMin_.x; }
    float preferredWidth() const override { return totalPreferred_.x; }
    float flexibleWidth() const override { return totalFlexible_.x; }
    float minHeight() const override { return totalMin_.y; }
    float preferredHeight() const override { return totalPreferred_.y; }
    float flexibleHeight() const override { return totalFlexible_.y; }

    void SetDirty();

    void OnEnable() override;
    void OnDisable() override;

protected:
    RectTransform* rectTransform() const;
    float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    // Where children needing `requiredSpaceWithoutPadding` start on an axis, given the alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // 0 start, 0.5 middle, 1 end of the axis (the vertical axis runs from the top).
    float GetAlignmentOnAxis(int axis) const;
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    // Places a child `pos` from the top-left along `axis`, keeping its size.
    void SetChildAlongAxis(RectTransform* rect, int axis, float pos);
    void SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size);

    template <class T>
    static void ReflectLayoutGroup(Reflector<T>& r) {
        r.template Field<RectOffset>("padding", &T::padding)
            .template Field<TextAnchor>("childAlignment", &T::childAlignment);
    }

private:
    std::vector<RectTransform*> rectChildren_;
    Vector2 totalMin_, totalPreferred_, totalFlexible_;
};

}  // namespace Engine
