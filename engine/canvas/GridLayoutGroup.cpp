/*
 * Lays out children in a grid of equal cells: the two input steps report the group's size and the
 * two set steps size, then place, the children. The horizontal input step runs the base class
 * first and then reads rectChildren(), which the other steps use too. In flexible mode the
 * vertical input step reads the rectangle's width to count columns, so the width has to be settled
 * before it runs.
 */
#include "engine/canvas/GridLayoutGroup.h"

#include <climits>
#include <cmath>

#include "engine/canvas/RectTransform.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(GridLayoutGroup, "GridLayoutGroup");

namespace {
int CeilDiv(int a, int b) {
    // Rounds up: 7 children in lines of 3 give 2 + 1 = 3 lines. Testing the remainder instead of
    // adding b - 1 avoids overflow when b is the INT_MAX that CellsThatFit can return.
    return b <= 0 ? a : a / b + (a % b > 0 ? 1 : 0);
}
}  // namespace

int GridLayoutGroup::CellsThatFit(float length, int axis) const {
    const float step = cellSize[axis] + spacing[axis];
    if (step <= 0.0f) return INT_MAX;
    const float padded = length - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // N cells have only N - 1 gaps, so one spacing is added before dividing: 320 of room with
    // cells of 100 and spacing 10 gives 330 / 110 = 3. The small extra keeps float error from
    // losing a cell that fits exactly.
    const float fit = std::floor((padded + spacing[axis] + 0.001f) / step);
    // Written as a negation so that NaN also ends up as 1.
    if (!(fit >= 1.0f)) return 1;
    // Converting a float too large for int is undefined, so it is capped first.
    return fit >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(fit);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int n = static_cast<int>(rectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = count();
    } else if (constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(n, count());
    } else {
        minColumns = 1;
        // Flexible grids prefer a roughly square shape: 10 children give a root of about 3.16, so
        // 4 columns.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    const float pad = static_cast<float>(padding.horizontal());
    // The last column has no gap after it, hence the subtraction: 3 columns of 100 with spacing 10
    // and no padding need 330 - 10 = 320.
    SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          pad + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(rectChildren().size());
    int minRows = 0;
    if (constraint == Constraint::FixedColumnCount)
        minRows = CeilDiv(n, count());
    else if (constraint == Constraint::FixedRowCount)
        minRows = count();
    else
        minRows = CeilDiv(n, CellsThatFit(rectTransform()->rect().width, 0));
    const float space =
        static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * minRows - spacing.y;
    // The row count is already decided here, so minimum and preferred height are the same.
    SetLayoutInputForAxis(space, space, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    SetCellsAlongAxis(0);
}
void GridLayoutGroup::SetLayoutVertical() {
    SetCellsAlongAxis(1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = rectChildren();
    const int n = static_cast<int>(children.size());
    // The horizontal pass only sizes the cells; positions need both axes and come with the vertical pass.
    if (axis == 0) {
        for (RectTransform* child : children) {
            // With both anchors on one point, the size delta is the cell size itself.
            child->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
            child->SetSizeDelta(cellSize);
        }
        return;
    }
    if (n == 0) return;
    const Rect r = rectTransform()->rect();
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count();
        if (n > cellsX) cellsY = CeilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count();
        if (n > cellsY) cellsX = CeilDiv(n, cellsY);
    } else {
        cellsX = CellsThatFit(r.width, 0);
        cellsY = CellsThatFit(r.height, 1);
    }
    // Relies on the order of Corner: an odd value means right and the upper half means lower, so
    // LowerRight, 3, gives 1 and 1.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perLine, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perLine = cellsX;
        // Counts only the cells in use, so alignment works on the filled block: 5 children with 3
        // per line occupy 3 by 2 at most. It also brings an INT_MAX cell count down to n.
        actualX = Mathf::Clamp(cellsX, 1, n);
        actualY = Mathf::Clamp(cellsY, 1, CeilDiv(n, perLine));
    } else {
        perLine = cellsY;
        actualY = Mathf::Clamp(cellsY, 1, n);
        actualX = Mathf::Clamp(cellsX, 1, CeilDiv(n, perLine));
    }
    const Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                           actualY * cellSize.y + (actualY - 1) * spacing.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % perLine;
            y = i / perLine;
        } else {
            x = i / perLine;
            y = i % perLine;
        }
        // Mirrors the index inside the used block; with 3 columns, column 0 becomes 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(children[i], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
        SetChildAlongAxis(children[i], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

std::size_t GridLayoutGroup::LayoutSettings() const {
    // Starts from the base value and mixes in each grid field; a new field that affects layout has
    // to be added to this list.
    std::size_t d = LayoutGroup::LayoutSettings();
    for (double v : {static_cast<double>(startCorner), static_cast<double>(startAxis), double{cellSize.x},
                     double{cellSize.y}, double{spacing.x}, double{spacing.y},
                     static_cast<double>(constraint), static_cast<double>(constraintCount)})
        d = MixLayoutSetting(d, v);
    return d;
}

}  // namespace Engine
