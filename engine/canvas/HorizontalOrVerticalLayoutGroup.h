#pragma once
#include "engine/canvas/LayoutGroup.h"

namespace Engine {

// Children in a row or a column with spacing between them. Along the main axis the children get their
// preferred sizes (between min and preferred when space is short, and flexible children share what is left
// over); across it each child fills the space up to its preferred size, or all of it when flexible. Without
// childControl the children keep their own sizes and are only placed; childForceExpand makes every child
// flexible.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;

    std::size_t LayoutSettings() const override;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

    template <class T>
    static void ReflectHorizontalOrVertical(Reflector<T>& r) {
        ReflectLayoutGroup(r);
        r.template Field<float>("spacing", &T::spacing)
            .template Field<bool>("childForceExpandWidth", &T::childForceExpandWidth)
            .template Field<bool>("childForceExpandHeight", &T::childForceExpandHeight)
            .template Field<bool>("childControlWidth", &T::childControlWidth)
            .template Field<bool>("childControlHeight", &T::childControlHeight);
    }

private:
    void GetChildSizes(const RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
};

}  // namespace Engine
