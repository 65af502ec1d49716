/*
 * Changes components on canvas nodes that were already laid out, drawn or looked up, and checks
 * that the next pass works from the new set. The fixture builds a panel with two children; layout
 * cases compare world rects after a frame, draw cases collect the graphics again after each
 * change, and the last test looks nodes up directly. The first pass or lookup in a test matters as
 * much as the second, since it fills the cache that the change must make stale.
 */
#include "engine/canvas/UINode.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/HorizontalLayoutGroup.h"
#include "engine/canvas/LayoutElement.h"
#include "engine/canvas/Mask.h"
#include "engine/canvas/VerticalLayoutGroup.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;

namespace {

// The layout and draw passes read each node's components from a cache sorted when they change; these
// change components on trees already laid out and drawn, and expect the next pass to see the change.
class UINodes : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        canvas = MakeCanvas();
        // With its pivot at the lower left corner, the panel covers 100 to 500 across and 100 to
        // 200 up in world space. The expected rects are measured from its left edge at 100 and its
        // top edge at 200.
        panel = Node("Panel", canvas, {0, 0}, {100, 100}, {400, 100}, {0, 0});
        a = Node("A", panel, {0.5f, 0.5f}, {0, 0}, {10, 10});
        b = Node("B", panel, {0.5f, 0.5f}, {0, 0}, {10, 10});
        Prefer(a, 100);
        Prefer(b, 50);
    }
    // The height is 40 for every element, so cases differ in width and priority only. When a node
    // has several elements, the one with the higher priority decides the width.
    static LayoutElement* Prefer(GameObject* go, float width, int priority = 0) {
        auto* e = go->AddComponent<LayoutElement>();
        e->SetPreferredWidth(width);
        e->SetPreferredHeight(40);
        e->SetLayoutPriority(priority);
        return e;
    }
    static HorizontalLayoutGroup* Row(GameObject* go) {
        auto* row = go->AddComponent<HorizontalLayoutGroup>();
        // Without forced expansion the children keep their preferred sizes, and the width left
        // over in the 400 wide panel stays empty.
        row->childForceExpandWidth = false;
        row->childForceExpandHeight = false;
        return row;
    }
    // The entry of a graphic in the next draw walk, or null when it is not drawn.
    const CanvasGraphicEntry* EntryOf(const Graphic* g) {
        // The list is kept in a member so that the returned pointer stays valid after the call.
        // The next call replaces the list, so use an entry before asking for another.
        entries = system->CollectGraphics();
        for (const CanvasGraphicEntry& e : entries)
            if (e.graphic == g) return &e;
        return nullptr;
    }

public:
    // These are public because the case functions reach them through a UINodes reference, and a
    // test class derived from it may not use protected members that way.
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    std::vector<CanvasGraphicEntry> entries;
};

// Without any element A shrinks to zero size at the panel's top left corner and B takes its place.
// With an ignoring element A is no longer placed at all: it keeps the rect from the first frame,
// while B still moves to the left edge.
TEST_F(UINodes, LayoutFollowsComponentsAddedAndRemovedAfterItRan) {
    struct Case {
        const char* what;
        std::function<void(UINodes&)> change;
        Rect a, b;
    };
    const Case cases[] = {
        {"no change", [](UINodes&) {},  //
         Rect::MinMaxRect(100, 160, 200, 200), Rect::MinMaxRect(200, 160, 250, 200)},
        {"A's element removed",
         [](UINodes& t) { Object::DestroyImmediate(t.a->GetComponent<LayoutElement>()); },
         Rect::MinMaxRect(100, 200, 100, 200), Rect::MinMaxRect(100, 160, 150, 200)},
        {"A's element replaced",
         [](UINodes& t) {
             Object::DestroyImmediate(t.a->GetComponent<LayoutElement>());
             // A now spans 100 to 160, and B follows from 160 to 210.
             Prefer(t.a, 60);
         },
         Rect::MinMaxRect(100, 160, 160, 200), Rect::MinMaxRect(160, 160, 210, 200)},
        {"a second element on A outranks the first", [](UINodes& t) { Prefer(t.a, 150, 2); },  //
         Rect::MinMaxRect(100, 160, 250, 200), Rect::MinMaxRect(250, 160, 300, 200)},
        {"A leaves the row through an ignoring element",
         [](UINodes& t) { Prefer(t.a, 30, 1)->SetIgnoreLayout(true); }, Rect::MinMaxRect(100, 160, 200, 200),
         Rect::MinMaxRect(100, 160, 150, 200)},
        {"the row becomes a column",
         [](UINodes& t) {
             // The row is removed at once, so the panel has a single layout group when the column
             // arrives. The children then stack down from 200: A takes 160 to 200 and B 120 to
             // 160.
             Object::DestroyImmediate(t.panel->GetComponent<HorizontalLayoutGroup>());
             auto* column = t.panel->AddComponent<VerticalLayoutGroup>();
             column->childForceExpandWidth = false;
             column->childForceExpandHeight = false;
         },
         Rect::MinMaxRect(100, 160, 200, 200), Rect::MinMaxRect(100, 120, 150, 160)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh row each time, laid out once before the change.
        Object::DestroyImmediate(panel);
        panel = Node("Panel", canvas, {0, 0}, {100, 100}, {400, 100}, {0, 0});
        a = Node("A", panel, {0.5f, 0.5f}, {0, 0}, {10, 10});
        b = Node("B", panel, {0.5f, 0.5f}, {0, 0}, {10, 10});
        Prefer(a, 100);
        Prefer(b, 50);
        Row(panel);
        // This frame lays out the row and fills the cache. Without it the change would be seen on
        // a first read, and a stale cache could not show.
        Frames(1);
        c.change(*this);
        Frames(1);
        EXPECT_EQ(WorldRect(a), c.a);
        EXPECT_EQ(WorldRect(b), c.b);
    }
}

TEST_F(UINodes, DrawWalkFollowsComponentsAddedAndRemoved) {
    Image* image = a->AddComponent<Image>();
    ASSERT_NE(EntryOf(image), nullptr);
    EXPECT_FLOAT_EQ(EntryOf(image)->alpha, 1.0f);
    EXPECT_FALSE(EntryOf(image)->clipped);

    auto* group = panel->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    EXPECT_FLOAT_EQ(EntryOf(image)->alpha, 0.5f);
    auto* inner = a->AddComponent<CanvasGroup>();
    inner->alpha = 0.5f;
    // Group alphas multiply down the tree: 0.5 on the panel times 0.5 on A gives 0.25. Removing
    // the panel's group leaves A's own 0.5.
    EXPECT_FLOAT_EQ(EntryOf(image)->alpha, 0.25f);
    Object::DestroyImmediate(group);
    EXPECT_FLOAT_EQ(EntryOf(image)->alpha, 0.5f);

    Mask* mask = panel->AddComponent<Mask>();
    // The mask sits on the parent, so the image's entry changes although nothing on its own node
    // did.
    EXPECT_TRUE(EntryOf(image)->clipped);
    Object::DestroyImmediate(mask);
    EXPECT_FALSE(EntryOf(image)->clipped);

    Object::DestroyImmediate(image);
    // The image was the only graphic on the canvas, so the whole list must be empty.
    EXPECT_TRUE(system->CollectGraphics().empty());
    Image* again = b->AddComponent<Image>();
    ASSERT_NE(EntryOf(again), nullptr);
    // The list still holds the walk made by the line above.
    EXPECT_EQ(entries.size(), 1u);
}

// A freed object's slot goes to the next object made; what the cache sorted for the old one must not show.
TEST_F(UINodes, ANewObjectInAFreedSlotHasOnlyItsOwnComponents) {
    GameObject* old = Node("Old", panel, {0, 0}, {0, 0}, {10, 10});
    old->AddComponent<Image>();
    old->AddComponent<CanvasGroup>();
    // Looking the node up here is what makes the cache sort its components. Without it the slot
    // would hold nothing old to leak.
    ASSERT_NE(UINode::Of(old).graphic, nullptr);
    ASSERT_EQ(UINode::Of(old).groups.size(), 1u);
    // The slot is copied out now because the object is gone after the next line.
    const uint32_t slot = old->Id().slot;
    Object::DestroyImmediate(old);

    GameObject* fresh = nullptr;
    std::vector<GameObject*> made;
    // The test does not assume which free slot a new object takes. It makes up to 64 and destroys
    // none, so each one must take a different slot until the wanted one comes up.
    for (int i = 0; i < 64 && !fresh; ++i) {
        GameObject* go = GameObject::Create("Fresh", panel->transform());
        made.push_back(go);
        if (go->Id().slot == slot) fresh = go;
    }
    ASSERT_NE(fresh, nullptr) << "no new object took the freed slot";
    const UINode& node = UINode::Of(fresh);
    EXPECT_EQ(node.graphic, nullptr);
    EXPECT_TRUE(node.groups.empty());
    EXPECT_EQ(node.rect, nullptr);
    auto* rt = fresh->AddComponent<RectTransform>();
    // The node is looked up again after the component is added, which checks that an empty result
    // is refreshed as well.
    EXPECT_EQ(UINode::Of(fresh).rect, rt);
    EXPECT_EQ(RectTransform::Of(fresh), rt);
}

}  // namespace
