/*
 * Declares the row form of the shared row-or-column group, overriding the four layout steps.
 */
#pragma once
#include "engine/canvas/HorizontalOrVerticalLayoutGroup.h"

namespace Engine {

// Children in a row, left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    const char* TypeName() const override { return "HorizontalLayoutGroup"; }
    // There are no fields of its own to describe, so the shared settings are enough.
    static void Reflect(Reflector<HorizontalLayoutGroup>& r) { ReflectHorizontalOrVertical(r); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

}  // namespace Engine
