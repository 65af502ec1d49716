#pragma once
#include "engine/canvas/LayoutGroup.h"

namespace Engine {

// Children in cells of one size, filled row by row (or column by column) from a start corner. With a fixed
// column or row count that many cells make a line (a count below 1 counts as 1); flexible fits as many cells
// as the rectangle's width (or height) holds, at least one.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    const char* TypeName() const override { return "GridLayoutGroup"; }
    static void Reflect(Reflector<GridLayoutGroup>& r);

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    std::size_t LayoutSettings() const override;

private:
    int count() const { return constraintCount < 1 ? 1 : constraintCount; }
    // How many cells of size + spacing fit in `length`: at least 1, and "all of them" when cells take no
    // room.
    int CellsThatFit(float length, int axis) const;
    void SetCellsAlongAxis(int axis);
};

TOLVARAN_ENUM_NAMES(GridLayoutGroup::Corner, "UpperLeft", "UpperRight", "LowerLeft", "LowerRight");
TOLVARAN_ENUM_NAMES(GridLayoutGroup::Axis, "Horizontal", "Vertical");
TOLVARAN_ENUM_NAMES(GridLayoutGroup::Constraint, "Flexible", "FixedColumnCount", "FixedRowCount");

inline void GridLayoutGroup::Reflect(Reflector<GridLayoutGroup>& r) {
    ReflectLayoutGroup(r);
    r.Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

}  // namespace Engine
