/*
 * Checks how anchors, pivot, position and size become a rectangle in world space, and how that
 * description stays in step with the plain transform. The layout tests compare world rectangles
 * and corners at known screen sizes, including the scaler's factor. The sync tests write through
 * one side, such as SetPosition, SetParent or template data, and read the other, often after
 * running frames to show that layout does not undo the write. The expected numbers assume a 1280 x
 * 720 screen unless a test changes it.
 */
#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "engine/data/Template.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;

namespace {

// Compares edges rather than position and size, with a small tolerance for float scaling. The
// label goes into the failure message, since several cases share one loop.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.xMin(), expected.xMin(), 1e-3f) << what;
    EXPECT_NEAR(actual.yMin(), expected.yMin(), 1e-3f) << what;
    EXPECT_NEAR(actual.xMax(), expected.xMax(), 1e-3f) << what;
    EXPECT_NEAR(actual.yMax(), expected.yMax(), 1e-3f) << what;
}

// One row of layout input with the world rectangle it must give at two screen sizes. Both sizes
// are 16:9, so the second rectangle is the first times 1.5.
struct AnchorCase {
    const char* name;
    // With equal anchors, sizeDelta is the size itself; with split anchors it is added to the span
    // between them. A delta of -20 on the full 1280 width leaves 1260, which is 10 on each side.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect at720p;   // 1280 x 720, scale 1
    Rect at1080p;  // 1920 x 1080, scale 1.5
};

// Worked example for the top-right row: the anchor is at 1280,720 and the offset -10,-20 puts the
// pivot at 1270,700. The pivot is the top-right corner, so the 100 x 50 size extends left and down
// to 1170,650.
const AnchorCase kAnchorCases[] = {
    {"bottom-left",
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 20},
     {100, 50},
     Rect::MinMaxRect(10, 20, 110, 70),
     Rect::MinMaxRect(15, 30, 165, 105)},
    {"top-right, pivot top-right",
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -20},
     {100, 50},
     Rect::MinMaxRect(1170, 650, 1270, 700),
     Rect::MinMaxRect(1755, 975, 1905, 1050)},
    {"centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {200, 100},
     Rect::MinMaxRect(540, 310, 740, 410),
     Rect::MinMaxRect(810, 465, 1110, 615)},
    {"centre, pivot bottom-left",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {200, 100},
     Rect::MinMaxRect(640, 360, 840, 460),
     Rect::MinMaxRect(960, 540, 1260, 690)},
    {"stretched with 10 unit margins",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-20, -20},
     Rect::MinMaxRect(10, 10, 1270, 710),
     Rect::MinMaxRect(15, 15, 1905, 1065)},
    {"bottom bar",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 5},
     {0, 40},
     Rect::MinMaxRect(0, 5, 1280, 45),
     Rect::MinMaxRect(0, 7.5f, 1920, 67.5f)},
};

class RectLayout : public CanvasTest {};

TEST_F(RectLayout, AnchorsAndPivotsFollowTheScreenSize) {
    GameObject* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    // Filled in table order: nodes[i] belongs to kAnchorCases[i], and both loops below rely on
    // that.
    std::vector<GameObject*> nodes;
    for (const AnchorCase& c : kAnchorCases) {
        GameObject* go = GameObject::Create(c.name, canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchoredPosition);
        nodes.push_back(go);
    }
    Frames(1);
    for (size_t i = 0; i < nodes.size(); ++i)
        ExpectRect(WorldRect(nodes[i]), kAnchorCases[i].at720p, kAnchorCases[i].name);

    Screen::SetResolution(1920, 1080);
    Frames(1);
    // Width and height both grow by 1.5 (1920 / 1280 and 1080 / 720), so the blend between them
    // gives 1.5 too.
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 1.5f);
    for (size_t i = 0; i < nodes.size(); ++i) {
        ExpectRect(WorldRect(nodes[i]), kAnchorCases[i].at1080p, kAnchorCases[i].name);
        // The authored values stay; only the placement follows the screen.
        EXPECT_EQ(nodes[i]->GetComponent<RectTransform>()->anchoredPosition(),
                  kAnchorCases[i].anchoredPosition);
    }
}

TEST_F(RectLayout, ScalerBlendsWidthAndHeightRatios) {
    // The scaler stands alone, with no canvas or object: ComputeScaleFactor works from its fields
    // and the size passed in.
    CanvasScaler scaler;
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1280, 720};
    scaler.matchWidthOrHeight = 0.0f;
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({2560, 720}), 2.0f);
    scaler.matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({2560, 720}), 1.0f);
    scaler.matchWidthOrHeight = 0.5f;
    // The width ratio is 2 and the height ratio 1. The blend is geometric, 2^0.5 x 1^0.5 = 1.414,
    // not the plain average of 1.5.
    EXPECT_NEAR(scaler.ComputeScaleFactor({2560, 720}), std::sqrt(2.0f), 1e-5f);
    // A zero-sized screen (minimised window) must not produce a zero or infinite scale.
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({0, 0}), 1.0f);
}

TEST_F(RectLayout, WorldCornersRunBottomLeftTopLeftTopRightBottomRight) {
    GameObject* canvas = MakeCanvas();
    // The panel's pivot is its bottom-left corner, so it covers 100,100 to 140,120. The child
    // hangs from the top-right corner by its own top-right corner and covers 130,110 to 140,120.
    GameObject* panel = Node("Panel", canvas, {0, 0}, {100, 100}, {40, 20}, {0, 0});
    GameObject* child = Node("Child", panel, {1, 1}, {0, 0}, {10, 10}, {1, 1});
    Vector3 c[4];
    child->GetComponent<RectTransform>()->GetWorldCorners(c);
    EXPECT_EQ(c[0], Vector3(130, 110, 0));
    EXPECT_EQ(c[1], Vector3(130, 120, 0));
    EXPECT_EQ(c[2], Vector3(140, 120, 0));
    EXPECT_EQ(c[3], Vector3(140, 110, 0));
    // A parent that grows moves the child anchored to its top-right corner, at once.
    panel->GetComponent<RectTransform>()->SetSizeDelta({60, 40});
    child->GetComponent<RectTransform>()->GetWorldCorners(c);
    // The panel's corner is now at 100 + 60, 100 + 40. No frame has run, so the corners must be
    // worked out from the current parent size.
    EXPECT_EQ(c[2], Vector3(160, 140, 0));
}

TEST_F(RectLayout, OffsetsAndSizeWithCurrentAnchors) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = Stretch("Fill", canvas);
    auto* rt = go->GetComponent<RectTransform>();
    // Offsets are measured from each anchor corner, so the maximum ones are negative when they
    // point inwards: 1280 - 30 = 1250 and 720 - 40 = 680.
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectRect(WorldRect(go), Rect::MinMaxRect(10, 20, 1250, 680), "offsets");
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vector2(-30, -40));
    // The argument is the final width, not a delta: the result is 100 although the rectangle was
    // stretched across a 1280 wide parent.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(rt->rect().width, 100);
}

class TransformSync : public CanvasTest {};

TEST_F(TransformSync, MovingTheTransformUpdatesTheAnchoredPositionAndKeepsZ) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = Node("Crosshair", canvas, {0.5f, 0.5f}, {0, 0}, {32, 32});
    auto* rt = go->GetComponent<RectTransform>();
    // The anchor is the canvas centre, 640,360, so the world position 700,400 reads back as 60,40.
    // Depth has no part in the anchoring and must pass through unchanged.
    go->transform()->SetPosition({700, 400, 12.5f});
    EXPECT_EQ(rt->anchoredPosition(), Vector2(60, 40));
    EXPECT_FLOAT_EQ(rt->anchoredPosition3D().z, 12.5f);
    // Running frames gives layout the chance to overwrite the position that was set by hand.
    Frames(2);
    EXPECT_EQ(go->transform()->position(), Vector3(700, 400, 12.5f));
    // Writing only x and y must leave the earlier depth of 12.5 in place: 640 - 40 = 600 and 360 +
    // 0 = 360.
    rt->SetAnchoredPosition({-40, 0});
    EXPECT_EQ(go->transform()->position(), Vector3(600, 360, 12.5f));
}

TEST_F(TransformSync, RotationAndScaleLeaveTheAnchoredPosition) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = Node("Arrow", canvas, {0, 0}, {100, 100}, {20, 10});
    go->transform()->SetLocalEulerAngles({0, 0, 90});
    go->transform()->SetLocalScale({2, 2, 2});
    Frames(1);
    EXPECT_EQ(go->GetComponent<RectTransform>()->anchoredPosition(), Vector2(100, 100));
    const Rect r = WorldRect(go);
    // Turned a quarter: the 20 x 10 rectangle, doubled, stands 20 wide and 40 high about its pivot.
    EXPECT_NEAR(std::fabs(r.width), 20.0f, 1e-3f);
    // The absolute value is taken because a quarter turn moves the original corners around, so a
    // width or height measured between them can come out negative.
    EXPECT_NEAR(std::fabs(r.height), 40.0f, 1e-3f);
}

TEST_F(TransformSync, ReparentKeepingLocalValuesKeepsTheAnchoredPosition) {
    GameObject* canvas = MakeCanvas();
    GameObject* left = Node("Left", canvas, {0, 0}, {100, 100}, {100, 100}, {0, 0});
    GameObject* right = Node("Right", canvas, {0, 0}, {500, 100}, {100, 100}, {0, 0});
    GameObject* icon = Node("Icon", left, {1, 1}, {-5, -5}, {10, 10}, {1, 1});
    // Passing false keeps the local description, so the icon jumps to the same corner of its new
    // parent. Right's top-right corner is at 600,200; 5 units in from there gives a maximum corner
    // of 595,195.
    icon->transform()->SetParent(right->transform(), false);
    Frames(1);
    EXPECT_EQ(icon->GetComponent<RectTransform>()->anchoredPosition(), Vector2(-5, -5));
    ExpectRect(WorldRect(icon), Rect::MinMaxRect(585, 185, 595, 195), "reparented");

    // Passing true keeps the world placement instead. Left's top-right corner is at 200,200, so
    // staying put takes an anchored position of 395,-5.
    icon->transform()->SetParent(left->transform(), true);
    Frames(1);
    ExpectRect(WorldRect(icon), Rect::MinMaxRect(585, 185, 595, 195), "kept in place");
}

TEST_F(TransformSync, PositionSetAtTheEndOfTheFrameIsWhatTheUIPassLaysOut) {
    GameObject* canvas = MakeCanvas();
    Image* marker = ImageAt("Marker", canvas, {0, 0}, {10, 10});
    struct Follower : Behaviour {
        // Like a health bar over a unit: placed after the camera's final pose, before the UI is drawn.
        Routine Follow() {
            // The loop has no end of its own; it is suspended at each co_await and goes on once
            // per frame. Starting at 1 makes x equal 100 plus the number of frames run.
            for (int i = 1;; ++i) {
                co_await WaitForEndOfFrame();
                transform()->SetPosition({100.0f + i, 50.0f, 3.0f});
            }
        }
    };
    auto* f = marker->gameObject()->AddComponent<Follower>();
    f->StartRoutine(f->Follow());
    Frames(3);
    EXPECT_EQ(marker->transform()->position(), Vector3(103, 50, 3));
    EXPECT_EQ(marker->rectTransform()->anchoredPosition(), Vector2(103, 50));
    const CanvasDrawList list = system->BuildDrawList();
    // Marker is the only graphic in the scene and a plain image is one quad. Its 10 unit width
    // about x = 103 gives 98 to 108; values from the frame before would give 97 to 107.
    ASSERT_EQ(list.vertices.size(), 4u);
    float xMin = 1e9f, xMax = -1e9f;
    for (const CanvasVertex& v : list.vertices) {
        xMin = std::min(xMin, v.x);
        xMax = std::max(xMax, v.x);
    }
    EXPECT_FLOAT_EQ(xMin, 98.0f);
    EXPECT_FLOAT_EQ(xMax, 108.0f);
}

// Hud fills the 1280 x 720 canvas. A has both kinds of position, and its anchored one puts the
// bottom-right corner at 1260,30. B has only a plain position, which is taken as the offset from
// its default centre anchor: 640 - 100 = 540 and 360 + 40 = 400.
TEST_F(TransformSync, DataAnchoredPositionWinsOverPositionAndPositionServesWithoutIt) {
    GameObject* canvas = MakeCanvas();
    auto tpl = Template::FromJson(Json::parse(R"({
      "name": "Hud", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                     "sizeDelta": [0, 0]}],
      "children": [
        {"name": "A", "position": [1, 2, 7], "components": [{"type": "RectTransform", "anchorMin": [1, 0],
          "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-20, 30], "sizeDelta": [50, 50]}]},
        {"name": "B", "position": [-100, 40, 0], "components": [{"type": "RectTransform", "sizeDelta": [10, 10]}]}
      ]})"));
    GameObject* hud = Instantiate(*tpl, canvas->transform());
    ASSERT_NE(hud, nullptr);
    GameObject* a = hud->transform()->Find("A")->gameObject();
    GameObject* b = hud->transform()->Find("B")->gameObject();
    ExpectRect(WorldRect(a), Rect::MinMaxRect(1210, 30, 1260, 80), "A");
    // Only x and y of A's plain position give way; its depth still comes from there.
    EXPECT_FLOAT_EQ(a->transform()->localPosition().z, 7.0f);
    EXPECT_EQ(b->GetComponent<RectTransform>()->anchoredPosition(), Vector2(-100, 40));
    ExpectRect(WorldRect(b), Rect::MinMaxRect(535, 395, 545, 405), "B");
}

}  // namespace
