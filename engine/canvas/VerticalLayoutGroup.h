/*
 * Declares a layout group that overrides both the size calculation and the placement step for each
 * axis, and takes its reflected fields from the helper of the shared base.
 */
#pragma once
#include "engine/canvas/HorizontalOrVerticalLayoutGroup.h"

namespace Engine {

// Children in a column, top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    const char* TypeName() const override { return "VerticalLayoutGroup"; }
    static void Reflect(Reflector<VerticalLayoutGroup>& r) { ReflectHorizontalOrVertical(r); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

}  // namespace Engine
