/*
 * Checks where layout groups, the grid and the content size fitter place and size their children,
 * and which preferred size is reported when several components have one. A test sets up a group,
 * adds children by name, runs a frame so that the layout is applied, and then looks the children
 * up by name to compare their world rectangles. Changed settings likewise show only after another
 * frame. The test on layout priority is the exception: it asks LayoutUtility directly, without a
 * frame.
 */
#include <gtest/gtest.h>

#include "engine/canvas/ContentSizeFitter.h"
#include "engine/canvas/GridLayoutGroup.h"
#include "engine/canvas/HorizontalLayoutGroup.h"
#include "engine/canvas/LayoutElement.h"
#include "engine/canvas/LayoutUtility.h"
#include "engine/canvas/VerticalLayoutGroup.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;

namespace {

// A panel with its lower-left corner at (100, 100), so child rectangles read in simple numbers.
class Layouts : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        canvas = MakeCanvas();
        // The panel covers 100 to 500 across and 100 to 200 up. Positions inside it are read by
        // adding 100 to the offset from its lower-left corner.
        panel = Node("Panel", canvas, {0, 0}, {100, 100}, {400, 100}, {0, 0});
    }
    // Anchored to the parent's middle with no offset, so a child that no group moves stays centred
    // there.
    GameObject* Child(const std::string& name, Vector2 size, GameObject* parent = nullptr) {
        GameObject* go = Node(name, parent ? parent : panel, {0.5f, 0.5f}, {0, 0}, size);
        return go;
    }
    // With the default flexW of -1 the element takes no share of spare width. The preferred height
    // of 40 differs from the object's own 10, which shows whether a group really sets the size.
    LayoutElement* Sized(const std::string& name, float minW, float prefW, float flexW = -1) {
        GameObject* go = Child(name, {10, 10});
        auto* e = go->AddComponent<LayoutElement>();
        e->SetMinWidth(minW);
        e->SetPreferredWidth(prefW);
        e->SetFlexibleWidth(flexW);
        e->SetPreferredHeight(40);
        return e;
    }
    // Finds by name across the scene, so child names must be unique within a test.
    Rect R(const std::string& name) { return WorldRect(GameObject::Find(name)); }
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
};

TEST_F(Layouts, HorizontalRowWithPaddingSpacingAndAlignment) {
    auto* row = panel->AddComponent<HorizontalLayoutGroup>();
    row->padding = {10, 10, 5, 5};
    row->spacing = 20;
    // With size control off, children keep their own sizes and the group only positions them.
    row->childControlWidth = false;
    row->childControlHeight = false;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    row->childAlignment = TextAnchor::MiddleCenter;
    Child("A", {50, 30});
    Child("B", {70, 60});
    Frames(1);
    // 50 + 20 + 70 = 140 wide, centred in the padded 400: starts at 10 + (380 - 140) / 2.
    EXPECT_EQ(R("A"), Rect::MinMaxRect(230, 135, 280, 165));
    // Each child is centred by itself across the row. The padding leaves 90 of the height of 100:
    // B is 60 high and starts at 100 + 5 + 15 = 120, A is 30 high and starts at 100 + 5 + 30 =
    // 135.
    EXPECT_EQ(R("B"), Rect::MinMaxRect(300, 120, 370, 180));
    // Along the row the sizes, the gap and the padding add up: 50 + 70 + 20 + 20 = 160. Across it
    // only the tallest child counts: 60 + 10 = 70.
    EXPECT_FLOAT_EQ(row->preferredWidth(), 160.0f);
    EXPECT_FLOAT_EQ(row->preferredHeight(), 70.0f);
}

TEST_F(Layouts, ControlledChildrenShareSpaceByMinPreferredAndFlexible) {
    auto* row = panel->AddComponent<HorizontalLayoutGroup>();
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    Sized("Fixed", 50, 100);
    Sized("Stretchy", 50, 100, 1);
    Frames(1);
    // Preferred total 200 of 400: the flexible child takes the other 200.
    EXPECT_FLOAT_EQ(R("Fixed").width, 100.0f);
    EXPECT_FLOAT_EQ(R("Stretchy").width, 300.0f);
    EXPECT_FLOAT_EQ(R("Stretchy").xMin(), 200.0f);
    // Short of space, children go from preferred towards min together.
    panel->GetComponent<RectTransform>()->SetSizeDelta({150, 100});
    Frames(1);
    // The width of 150 lies halfway between the total minimum of 100 and the total preferred 200,
    // so both get 50 + 0.5 * 50. Flexibility plays no part while there is nothing to spare.
    EXPECT_FLOAT_EQ(R("Fixed").width, 75.0f);
    EXPECT_FLOAT_EQ(R("Stretchy").width, 75.0f);
    // Across the row: preferred height 40, placed at the top (upper-left alignment).
    EXPECT_EQ(R("Fixed").yMax(), 200.0f);
    EXPECT_EQ(R("Fixed").height, 40.0f);
}

TEST_F(Layouts, VerticalColumnForceExpandAndSkippedChildren) {
    panel->GetComponent<RectTransform>()->SetSizeDelta({100, 300});
    auto* column = panel->AddComponent<VerticalLayoutGroup>();
    column->spacing = 10;
    Child("Top", {100, 50});
    GameObject* hidden = Child("Hidden", {100, 50});
    // An inactive child takes neither a share of the height nor a gap, just like the ignored one,
    // so a single gap of 10 remains.
    hidden->SetActive(false);
    Child("Ignored", {30, 30})->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    Child("Bottom", {100, 50});
    Frames(1);
    // Two children, both flexible by force expand: (300 - 10) / 2 each, top to bottom.
    EXPECT_EQ(R("Top"), Rect::MinMaxRect(100, 255, 200, 400));
    EXPECT_EQ(R("Bottom"), Rect::MinMaxRect(100, 100, 200, 245));
    // An ignored child keeps its own place (centre of the panel).
    EXPECT_EQ(R("Ignored"), Rect::MinMaxRect(135, 235, 165, 265));
    EXPECT_EQ(column->rectChildren().size(), 2u);
    // Once active again, the child counts from the next frame on: three children and two gaps.
    hidden->SetActive(true);
    Frames(1);
    EXPECT_FLOAT_EQ(R("Top").height, (300.0f - 20.0f) / 3.0f);
}

// Three cells need 3 * 100 + 2 * 10 = 320, while a fourth would need 430. Rows go down from the
// panel's top at 200, so the second one ends at 200 - 40 - 10 = 150.
TEST_F(Layouts, GridFillsRowsFromTheStartCorner) {
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 40};
    grid->spacing = {10, 10};
    for (const char* n : {"0", "1", "2", "3", "4"}) Child(n, {5, 5});
    Frames(1);
    // 400 wide holds three 100-wide cells with spacing.
    EXPECT_EQ(R("0"), Rect::MinMaxRect(100, 160, 200, 200));
    EXPECT_EQ(R("2"), Rect::MinMaxRect(320, 160, 420, 200));
    EXPECT_EQ(R("3"), Rect::MinMaxRect(100, 110, 200, 150));
    // The start corner only reverses the filling order within the block of cells. Two columns take
    // 210, and the block stays at the panel's left, so cell 0 is at 210 and cell 1 at 100.
    grid->startCorner = GridLayoutGroup::Corner::UpperRight;
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    Frames(1);
    EXPECT_EQ(R("0"), Rect::MinMaxRect(210, 160, 310, 200));
    EXPECT_EQ(R("1"), Rect::MinMaxRect(100, 160, 200, 200));
    // The third row lies below the panel's bottom edge at 100. Cells keep their size and overflow
    // rather than shrink.
    EXPECT_EQ(R("4"), Rect::MinMaxRect(210, 60, 310, 100));
    EXPECT_FLOAT_EQ(grid->preferredHeight(), 3 * 40 + 2 * 10);
}

TEST_F(Layouts, GridWithNoRowsOrColumnsDoesNotDivideByZero) {
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    // Each case takes away something a cell count could be divided by: a constraint count of zero
    // or less, a cell without size, a spacing of -10 that cancels a cell of 10, a panel without
    // size, or the children themselves.
    struct Case {
        GridLayoutGroup::Constraint constraint;
        int count;
        Vector2 cell, spacing, panelSize;
        int children;
    } cases[] = {
        {GridLayoutGroup::Constraint::FixedColumnCount, 0, {50, 50}, {0, 0}, {400, 100}, 3},
        {GridLayoutGroup::Constraint::FixedRowCount, 0, {50, 50}, {0, 0}, {400, 100}, 3},
        {GridLayoutGroup::Constraint::FixedColumnCount, -2, {50, 50}, {0, 0}, {400, 100}, 3},
        {GridLayoutGroup::Constraint::Flexible, 1, {0, 0}, {0, 0}, {400, 100}, 3},
        {GridLayoutGroup::Constraint::Flexible, 1, {10, 10}, {-10, -10}, {400, 100}, 3},
        {GridLayoutGroup::Constraint::Flexible, 1, {50, 50}, {0, 0}, {0, 0}, 3},
        {GridLayoutGroup::Constraint::FixedColumnCount, 0, {50, 50}, {0, 0}, {400, 100}, 0},
        {GridLayoutGroup::Constraint::Flexible, 1, {0, 0}, {0, 0}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        // Walks over a copy, since destroying a child at once changes the parent's own list of
        // children during the loop.
        for (Transform* t : std::vector<Transform*>(panel->transform()->children()))
            Object::DestroyImmediate(t->gameObject());
        for (int i = 0; i < c.children; ++i) Child("Cell" + std::to_string(i), {5, 5});
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        grid->cellSize = c.cell;
        grid->spacing = c.spacing;
        panel->GetComponent<RectTransform>()->SetSizeDelta(c.panelSize);
        Frames(1);
        for (int i = 0; i < c.children; ++i) {
            const Rect r = R("Cell" + std::to_string(i));
            // A floating-point division by zero doesn't stop the program but leaves infinity or
            // NaN in the position, so that is what is checked.
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y))
                << static_cast<int>(c.constraint) << " " << c.count;
        }
        EXPECT_TRUE(std::isfinite(grid->preferredWidth()) && std::isfinite(grid->preferredHeight()));
    }
}

// With a count of 0 the grid acts as a single column: a and c share their left edge and lie two
// rows of 20 apart.
TEST_F(Layouts, GridCountBelowOneIsOneLine) {
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {50, 20};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 0;
    for (const char* n : {"a", "b", "c"}) Child(n, {5, 5});
    Frames(1);
    EXPECT_FLOAT_EQ(R("a").xMin(), R("c").xMin());
    EXPECT_FLOAT_EQ(R("a").yMin() - R("c").yMin(), 40.0f);
}

TEST_F(Layouts, ContentSizeFitterWrapsALayoutGroup) {
    GameObject* strip = Node("Strip", canvas, {0, 0}, {500, 500}, {10, 10}, {0, 1});
    auto* row = strip->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 5;
    row->padding = {3, 3, 2, 2};
    row->childForceExpandWidth = false;
    auto* fitter = strip->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    // The children give only a minimum height, so the strip is fitted to that: 30 plus 4 of
    // padding.
    fitter->verticalFit = ContentSizeFitter::FitMode::MinSize;
    for (const char* n : {"w1", "w2", "w3"}) {
        GameObject* go = Child(n, {1, 1}, strip);
        auto* e = go->AddComponent<LayoutElement>();
        e->SetPreferredWidth(60);
        e->SetMinHeight(30);
    }
    Frames(1);
    EXPECT_EQ(strip->GetComponent<RectTransform>()->rect().size(), Vector2(3 + 60 * 3 + 5 * 2 + 3, 30 + 4));
    // The pivot stays at the top-left: the strip grows to the right and down.
    EXPECT_EQ(R("Strip"), Rect::MinMaxRect(500, 466, 696, 500));
    EXPECT_FLOAT_EQ(R("w1").xMin(), 503.0f);
    // The last child ends at 503 + 3 * 60 + 2 * 5 = 693, which leaves the right padding of 3
    // before the strip's edge at 696.
    EXPECT_FLOAT_EQ(R("w3").xMax(), 693.0f);
}

// The image offers its sprite's size of 64 x 32, and the layout element overrides it one value at
// a time, only where it has one set. Disabling the element brings the image's width back.
TEST_F(Layouts, HigherPriorityLayoutElementWins) {
    GameObject* go = Child("Icon", {10, 10});
    auto* image = go->AddComponent<Image>();
    image->SetSprite(Sprite::Create("icon", nullptr, Rect(0, 0, 64, 32)));
    auto* rt = go->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 64.0f);
    auto* e = go->AddComponent<LayoutElement>();
    e->SetPreferredWidth(20);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 20.0f);
    // No opinion on the height: the image's stands.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(rt), 32.0f);
    e->SetEnabled(false);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 64.0f);
}

}  // namespace
