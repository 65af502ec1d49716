/*
 * Builds small canvas scenes and checks which graphics a screen point hits, nearest first. The
 * fixture's helpers create the objects, and HitNames gives the hits as object names, so one
 * comparison covers both membership and order. The first tests settle the order through siblings,
 * depth and canvas sorting; the later ones take hits away through flags, disabled components,
 * masks, groups and shape. CollectGraphics is read where being drawn and being hit must be told
 * apart.
 */
#include <gtest/gtest.h>

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/Mask.h"
#include "engine/canvas/RectMask2D.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;
using Names = std::vector<std::string>;

namespace {

class HitTest : public CanvasTest {};

// Positions run from the parent's bottom-left corner to the image's centre. Back spans x 50 to
// 150, Front 70 to 170, and Child, at 50,50 inside Back, 90 to 110, so x = 105 lies in all three.
// Front still beats Child, because a later sibling is nearer than the whole subtree of an earlier
// one.
TEST_F(HitTest, LaterSiblingsAreNearerAndChildrenAboveParents) {
    GameObject* canvas = MakeCanvas();
    Image* back = ImageAt("Back", canvas, {100, 100}, {100, 100});
    ImageAt("Front", canvas, {120, 100}, {100, 100});
    ImageAt("Child", back->gameObject(), {50, 50}, {20, 20});
    EXPECT_EQ(HitNames({105, 100}), (Names{"Front", "Child", "Back"}));
    EXPECT_EQ(HitNames({130, 100}), (Names{"Front", "Back"}));
    EXPECT_EQ(HitNames({60, 100}), (Names{"Back"}));
    EXPECT_EQ(HitNames({500, 500}), Names{});
    // Max edges are outside, min edges inside.
    EXPECT_EQ(HitNames({50, 50}), (Names{"Back"}));
    // 170 is Front's right edge, 120 + 50.
    EXPECT_EQ(HitNames({170, 100}), Names{});
}

TEST_F(HitTest, SortingOrderBeatsCreationOrder) {
    GameObject* top = MakeCanvas("Fader", 100);
    GameObject* bottom = MakeCanvas("Game", 0);
    GameObject* middle = MakeCanvas("Map", 50);
    ImageAt("FaderImage", top, {100, 100}, {50, 50});
    ImageAt("GameImage", bottom, {100, 100}, {50, 50});
    ImageAt("MapImage", middle, {100, 100}, {50, 50});
    EXPECT_EQ(HitNames({100, 100}), (Names{"FaderImage", "MapImage", "GameImage"}));
    // The new order must count in the very next query; no frame runs in between.
    top->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(HitNames({100, 100}), (Names{"MapImage", "GameImage", "FaderImage"}));
}

TEST_F(HitTest, NestedCanvasOverridingSortingMovesItsSubtreeOnly) {
    GameObject* game = MakeCanvas("Game", 0);
    MakeCanvas("Menu", 10);
    ImageAt("MenuImage", GameObject::Find("Menu"), {100, 100}, {50, 50});
    Image* deathPanel = ImageAt("Death", game, {100, 100}, {50, 50});
    ImageAt("GameImage", game, {100, 100}, {50, 50});
    // Until overrideSorting is set, the nested canvas keeps its place in the parent's order, so
    // Death stays behind its later sibling GameImage. With the override, its own 20 beats Menu's
    // 10. No raycaster is added to it here, yet Death is still hit.
    auto* nested = deathPanel->gameObject()->AddComponent<Canvas>();
    EXPECT_EQ(HitNames({100, 100}), (Names{"MenuImage", "GameImage", "Death"}));
    nested->overrideSorting = true;
    nested->sortingOrder = 20;
    EXPECT_EQ(HitNames({100, 100}), (Names{"Death", "MenuImage", "GameImage"}));
    EXPECT_EQ(nested->renderOrder(), 20);
}

TEST_F(HitTest, RaycastTargetOffAndHiddenGraphicsLetPointersThrough) {
    GameObject* canvas = MakeCanvas();
    ImageAt("Under", canvas, {100, 100}, {50, 50});
    Image* label = ImageAt("Label", canvas, {100, 100}, {50, 50});
    Image* off = ImageAt("Off", canvas, {100, 100}, {50, 50});
    Image* gone = ImageAt("Gone", canvas, {100, 100}, {50, 50});
    // Three separate ways out of the hit list: the flag, the disabled component and the inactive
    // object.
    label->raycastTarget = false;
    off->SetEnabled(false);
    gone->gameObject()->SetActive(false);
    EXPECT_EQ(HitNames({100, 100}), (Names{"Under"}));
}

TEST_F(HitTest, DisabledCanvasOrRaycasterTakesNoHits) {
    GameObject* hud = MakeCanvas("Hud", 5);
    GameObject* game = MakeCanvas("Game", 0);
    ImageAt("HudImage", hud, {100, 100}, {50, 50});
    ImageAt("GameImage", game, {100, 100}, {50, 50});
    hud->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitNames({100, 100}), (Names{"GameImage"}));
    hud->GetComponent<Canvas>()->SetEnabled(true);
    hud->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(HitNames({100, 100}), (Names{"GameImage"}));
    // Still drawn: only the pointer goes through.
    EXPECT_EQ(system->CollectGraphics().size(), 2u);
    // The last argument leaves the raycaster out. Order 9 would put BareImage in front, so its
    // absence shows that sorting alone does not make a canvas hittable.
    GameObject* bare = MakeCanvas("NoRaycaster", 9, false);
    ImageAt("BareImage", bare, {100, 100}, {50, 50});
    EXPECT_EQ(HitNames({100, 100}), (Names{"GameImage"}));
}

TEST_F(HitTest, DisabledOuterCanvasHidesNestedCanvases) {
    GameObject* outer = MakeCanvas("Outer", 0);
    Image* holder = ImageAt("Holder", outer, {100, 100}, {50, 50});
    auto* nested = holder->gameObject()->AddComponent<Canvas>();
    // Overriding the sorting does not free the nested canvas from its parent: once Outer is off,
    // Holder and Inner are neither hit nor collected.
    nested->overrideSorting = true;
    nested->sortingOrder = 3;
    ImageAt("Inner", holder->gameObject(), {25, 25}, {10, 10});
    outer->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitNames({100, 100}), Names{});
    EXPECT_TRUE(system->CollectGraphics().empty());
}

TEST_F(HitTest, MasksClipHitsToTheirRectangle) {
    GameObject* canvas = MakeCanvas();
    Image* viewport = ImageAt("Viewport", canvas, {100, 100}, {100, 100});
    viewport->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    // Row is centred on 100,100 and spans x -50 to 250, while the viewport ends at 150. The point
    // at x = 200 is therefore on Row but outside the mask.
    ImageAt("Row", viewport->gameObject(), {50, 50}, {300, 20});
    // Inside the mask the row is hit; outside it, the part of the row that sticks out is not.
    EXPECT_EQ(HitNames({100, 100}), (Names{"Row", "Viewport"}));
    EXPECT_EQ(HitNames({200, 100}), Names{});
    // A mask's hidden graphic is not drawn but still catches pointers.
    bool viewportDrawn = true;
    // The flag starts as true, so the check below also fails if the viewport has no entry at all.
    for (const auto& e : system->CollectGraphics())
        if (e.graphic == viewport) viewportDrawn = e.drawn;
    EXPECT_FALSE(viewportDrawn);

    // Clip covers x 580 to 620 and Wide 500 to 700, so x = 660 is on Wide only and is hit once the
    // clipping is switched off. Clip has no graphic and so never appears among the names.
    GameObject* plain = Node("Clip", canvas, {0, 0}, {600, 100}, {40, 40});
    plain->AddComponent<RectMask2D>();
    ImageAt("Wide", plain, {20, 20}, {200, 10});
    EXPECT_EQ(HitNames({600, 100}), (Names{"Wide"}));
    EXPECT_EQ(HitNames({660, 100}), Names{});
    plain->GetComponent<RectMask2D>()->SetEnabled(false);
    EXPECT_EQ(HitNames({660, 100}), (Names{"Wide"}));
}

TEST_F(HitTest, NestedMasksIntersect) {
    GameObject* canvas = MakeCanvas();
    // A covers 50 to 150 on both axes. B is placed from A's corner and covers 100 to 200, which
    // leaves 100 to 150 as the part where Big can be hit.
    GameObject* a = Node("A", canvas, {0, 0}, {100, 100}, {100, 100});
    a->AddComponent<RectMask2D>();
    GameObject* b = Node("B", a, {0, 0}, {100, 100}, {100, 100});
    b->AddComponent<RectMask2D>();
    ImageAt("Big", b, {0, 0}, {400, 400});
    EXPECT_EQ(HitNames({120, 120}), (Names{"Big"}));
    EXPECT_EQ(HitNames({80, 80}), Names{});    // outside B
    EXPECT_EQ(HitNames({160, 160}), Names{});  // outside A
}

TEST_F(HitTest, CanvasGroupThatDoesNotBlockLetsPointersThrough) {
    GameObject* canvas = MakeCanvas();
    ImageAt("Under", canvas, {100, 100}, {50, 50});
    GameObject* group = Stretch("Toast", canvas);
    auto* cg = group->AddComponent<CanvasGroup>();
    ImageAt("ToastImage", group, {100, 100}, {50, 50});
    cg->blocksRaycasts = false;
    EXPECT_EQ(HitNames({100, 100}), (Names{"Under"}));
    // The inner group blocks by default, but that alone would not outweigh Toast;
    // ignoreParentGroups cuts it off from the group above.
    auto* inner = GameObject::Find("ToastImage")->AddComponent<CanvasGroup>();
    inner->ignoreParentGroups = true;
    EXPECT_EQ(HitNames({100, 100}), (Names{"ToastImage", "Under"}));
}

TEST_F(HitTest, RotatedAndScaledRectanglesAreHitByTheirShape) {
    GameObject* canvas = MakeCanvas();
    Image* bar = ImageAt("Bar", canvas, {300, 300}, {200, 20});
    EXPECT_EQ(HitNames({390, 300}), (Names{"Bar"}));
    // The bar covers 200 to 400 by 290 to 310. A quarter turn about its centre swaps the extents,
    // and the half scale then leaves y 250 to 350, so 390 misses and 345 hits.
    bar->transform()->SetLocalEulerAngles({0, 0, 90});
    EXPECT_EQ(HitNames({390, 300}), Names{});
    EXPECT_EQ(HitNames({300, 390}), (Names{"Bar"}));
    bar->transform()->SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(HitNames({300, 390}), Names{});
    EXPECT_EQ(HitNames({300, 345}), (Names{"Bar"}));
}

}  // namespace
