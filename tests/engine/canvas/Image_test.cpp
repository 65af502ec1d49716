/*
 * Checks the geometry that Image, RawImage and a custom Graphic produce, as plain vertex and index
 * data with nothing drawn. A test sets properties and then calls mesh(), which returns geometry
 * brought up to date with them, so a change is followed by another call. Small helpers reduce a
 * mesh to its 2D points or its area. Expected points are in local coordinates with the pivot as
 * origin, and their order matters as well as their values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/canvas/RawImage.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;

namespace {

// Keeps the mesh's own vertex order and drops z.
std::vector<Vector2> Positions(const VertexHelper& vh) {
    std::vector<Vector2> out;
    for (const UIVertex& v : vh.vertices()) out.push_back(Vector2(v.position));
    return out;
}

// Total area of the mesh's triangles.
float Area(const VertexHelper& vh) {
    float area = 0.0f;
    const auto& idx = vh.indices();
    // Written as i + 2 < size because size - 2 would wrap around on an empty mesh. An incomplete
    // last triple is skipped.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vector2 a(vh.vertices()[idx[i]].position), b(vh.vertices()[idx[i + 1]].position),
            c(vh.vertices()[idx[i + 2]].position);
        // Half the absolute cross product of two edges. Winding doesn't matter, and triangles that
        // overlap are counted twice, so an overlap shows up as too much area.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

void ExpectPoints(const std::vector<Vector2>& actual, const std::vector<Vector2>& expected) {
    // A fatal assertion leaves only this helper: it keeps the loop from reading past the shorter
    // list, but the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3f) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3f) << "vertex " << i;
    }
}

// A 100 x 100 image centred on its pivot, so local coordinates run from -50 to 50.
class ImageMesh : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        image = ImageAt("Image", MakeCanvas(), {200, 200}, {100, 100});
    }
    // The origin is a plain int because its meaning depends on the method. Callers cast from the
    // enum that belongs to the method, such as Origin360 or Origin90.
    void Filled(Image::FillMethod method, int origin, float amount, bool clockwise = true) {
        image->SetType(Image::Type::Filled);
        image->SetFillMethod(method);
        image->SetFillOrigin(origin);
        image->SetFillClockwise(clockwise);
        image->SetFillAmount(amount);
    }
    Image* image = nullptr;
};

// The quad starts at the lower-left corner and runs clockwise. Vertices 0 and 2 are thus opposite
// corners, which the tests below use to read the minimum and maximum of positions and texture
// coordinates.
TEST_F(ImageMesh, SimpleIsOneQuadOverTheRect) {
    const VertexHelper& m = image->mesh();
    ExpectPoints(Positions(m), {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}});
    EXPECT_EQ(m.indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
}

TEST_F(ImageMesh, ColourGoesIntoVerticesRoundedHalfToEven) {
    image->SetColor({0.5f, 1.0f, 0.0f, 0.5f});
    const UIVertex v = image->mesh().GetUIVertex(0);
    // 0.5 * 255 = 127.5 rounds to the even 128.
    EXPECT_EQ(v.color, Color32(128, 255, 0, 128));
}

TEST_F(ImageMesh, HorizontalAndVerticalFillsCutTheRect) {
    // Origin 0 fills from the left or bottom and 1 from the right or top. A vertical fill of 0.3
    // from the bottom ends at -50 + 0.3 * 100 = -20, and a horizontal one of 0.25 from the right
    // starts at 50 - 25 = 25.
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Rect expected;
    } cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.5f, Rect::MinMaxRect(-50, -50, 0, 50)},
        {Image::FillMethod::Horizontal, 1, 0.25f, Rect::MinMaxRect(25, -50, 50, 50)},
        {Image::FillMethod::Vertical, 0, 0.3f, Rect::MinMaxRect(-50, -50, 50, -20)},
        {Image::FillMethod::Vertical, 1, 0.5f, Rect::MinMaxRect(-50, 0, 50, 50)},
    };
    for (const Case& c : cases) {
        Filled(c.method, c.origin, c.amount);
        const VertexHelper& m = image->mesh();
        const auto p = Positions(m);
        // Fatal, as the lines below index up to vertex 2.
        ASSERT_EQ(p.size(), 4u);
        EXPECT_NEAR(p[0].x, c.expected.xMin(), 1e-4f);
        EXPECT_NEAR(p[0].y, c.expected.yMin(), 1e-4f);
        EXPECT_NEAR(p[2].x, c.expected.xMax(), 1e-4f);
        EXPECT_NEAR(p[2].y, c.expected.yMax(), 1e-4f);
        // Texture coordinates are cut the same way (no sprite: the whole 0..1 square).
        EXPECT_NEAR(m.GetUIVertex(2).uv0.x, (c.expected.xMax() + 50) / 100, 1e-4f);
        // For the upper half of a vertical fill, yMin is 0 and the texture starts at (0 + 50) /
        // 100 = 0.5.
        EXPECT_NEAR(m.GetUIVertex(0).uv0.y, (c.expected.yMin() + 50) / 100, 1e-4f);
    }
}

// An amount of 0 gives no vertices at all rather than a quad without area. Clamping shows in the
// getter, so callers read back a value from 0 to 1.
TEST_F(ImageMesh, EmptyFillDrawsNothingAndAmountIsClamped) {
    Filled(Image::FillMethod::Radial360, 0, 0.0f);
    EXPECT_EQ(image->mesh().currentVertCount(), 0);
    image->SetFillAmount(3.0f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(-1.0f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
}

TEST_F(ImageMesh, RadialQuarterFromTheBottomClockwiseIsTheLowerLeftQuadrant) {
    Filled(Image::FillMethod::Radial360, static_cast<int>(Image::Origin360::Bottom), 0.25f);
    const VertexHelper& m = image->mesh();
    // A fan around the centre: from the middle of the bottom edge through the corner to the middle
    // of the left edge. The corner needs a vertex of its own, or the fill would be cut off
    // diagonally.
    ExpectPoints(Positions(m), {{0, 0}, {0, -50}, {-50, -50}, {-50, 0}});
    EXPECT_EQ(m.indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_NEAR(Area(m), 2500.0f, 1e-2f);
}

// The sweep is measured in the rect's proportions, not in true degrees. In a 200 x 50 rect the
// corner lies about 76 degrees from straight down, yet an eighth of the turn reaches it. Ending
// there adds no second vertex at the same place.
TEST_F(ImageMesh, RadialEighthEndsExactlyInTheCornerWhateverTheAspect) {
    image->rectTransform()->SetSizeDelta({200, 50});
    Filled(Image::FillMethod::Radial360, static_cast<int>(Image::Origin360::Bottom), 0.125f);
    ExpectPoints(Positions(image->mesh()), {{0, 0}, {0, -25}, {-100, -25}});
}

TEST_F(ImageMesh, RadialCounterClockwiseFromTheTopGoesLeft) {
    // 0.375 is three eighths: one from the top centre to the upper-left corner and two along the
    // whole left edge.
    Filled(Image::FillMethod::Radial360, static_cast<int>(Image::Origin360::Top), 0.375f, false);
    // From the top centre counter-clockwise: through the upper-left corner, down the left edge, to the
    // lower-left corner.
    ExpectPoints(Positions(image->mesh()), {{0, 0}, {0, 50}, {-50, 50}, {-50, -50}});
}

// Goes through each radial method with four origins and both directions. Half the amount must give
// half the area, which holds because the sweep follows the rect's proportions and the rect is
// symmetric about the halfway line.
TEST_F(ImageMesh, RadialFillAreaGrowsWithTheAmount) {
    const struct {
        Image::FillMethod method;
        float fullArea;
    } methods[] = {{Image::FillMethod::Radial90, 10000},
                   {Image::FillMethod::Radial180, 10000},
                   {Image::FillMethod::Radial360, 10000}};
    for (const auto& mth : methods)
        for (int origin = 0; origin < 4; ++origin)
            for (bool clockwise : {true, false}) {
                Filled(mth.method, origin, 1.0f, clockwise);
                EXPECT_NEAR(Area(image->mesh()), mth.fullArea, 0.5f)
                    << static_cast<int>(mth.method) << " origin " << origin << " cw " << clockwise;
                Filled(mth.method, origin, 0.5f, clockwise);
                EXPECT_NEAR(Area(image->mesh()), mth.fullArea * 0.5f, 0.5f)
                    << static_cast<int>(mth.method) << " origin " << origin << " cw " << clockwise;
            }
}

TEST_F(ImageMesh, Radial90AndRadial180SweepFromTheirOrigin) {
    // Half of the quarter turn ends on the diagonal, so the fill is a single triangle reaching the
    // opposite corner.
    Filled(Image::FillMethod::Radial90, static_cast<int>(Image::Origin90::BottomLeft), 0.5f);
    // About the lower-left corner, from straight up clockwise to the diagonal.
    ExpectPoints(Positions(image->mesh()), {{-50, -50}, {-50, 50}, {50, 50}});
    // A quarter of the half turn reaches the upper-left corner, which lies 50 across and 100 up
    // from the origin. That is about 63 true degrees, not 45, so here too the sweep follows the
    // proportions of the rect.
    Filled(Image::FillMethod::Radial180, static_cast<int>(Image::Origin180::Bottom), 0.25f);
    // About the bottom edge's middle, from the left clockwise to the upper-left corner.
    ExpectPoints(Positions(image->mesh()), {{0, -50}, {-50, -50}, {-50, 50}});
}

TEST_F(ImageMesh, SlicedKeepsBordersAndStretchesTheMiddle) {
    auto texture = std::make_shared<CanvasTexture>(64, 64);
    SpritePtr sprite = Sprite::Create("frame", texture, Rect(0, 0, 32, 32), {8, 8, 8, 8});
    image->SetSprite(sprite);
    image->SetType(Image::Type::Sliced);
    const VertexHelper& m = image->mesh();
    // Nine patches of four vertices each. Neighbouring patches don't share vertices.
    EXPECT_EQ(m.currentVertCount(), 36);
    std::vector<float> xs;
    for (const UIVertex& v : m.vertices()) xs.push_back(v.position.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{-50, -42, 42, 50}));
    // The border texels map to the border: 8 of 64.
    float uMax = 0.0f;
    for (const UIVertex& v : m.vertices())
        if (v.position.x == -42) uMax = std::max(uMax, v.uv0.x);
    EXPECT_FLOAT_EQ(uMax, 8.0f / 64.0f);

    image->SetFillCenter(false);
    // Without the middle patch, four of the 36 vertices go.
    EXPECT_EQ(image->mesh().currentVertCount(), 32);
    // Borders wider than the rect shrink in proportion.
    image->rectTransform()->SetSizeDelta({8, 100});
    float widest = 0.0f;
    for (const UIVertex& v : image->mesh().vertices()) widest = std::max(widest, v.position.x);
    // The rect is now 8 wide and ends at x = 4, and no vertex may lie beyond that.
    EXPECT_FLOAT_EQ(widest, 4.0f);
}

TEST_F(ImageMesh, PreserveAspectFitsTheSpriteAtThePivot) {
    // A 2:1 sprite in a square of 100 is drawn 100 x 50. The 50 units left over are split by the
    // pivot: 25 above and 25 below when it is centred.
    SpritePtr wide = Sprite::Create("wide", nullptr, Rect(0, 0, 40, 20));
    image->SetSprite(wide);
    image->SetPreserveAspect(true);
    ExpectPoints(Positions(image->mesh()), {{-50, -25}, {-50, 25}, {50, 25}, {50, -25}});
    // With the pivot at the lower-left corner, the sprite sits at the bottom of the rect and local
    // coordinates start at 0.
    image->rectTransform()->SetPivot({0, 0});
    ExpectPoints(Positions(image->mesh()), {{0, 0}, {0, 50}, {100, 50}, {100, 0}});
}

TEST_F(ImageMesh, SpriteTextureCoordinatesAndNativeSize) {
    auto texture = std::make_shared<CanvasTexture>(256, 128);
    // The sprite's pixel rect divided by the texture size: 64 / 256 and 32 / 128 give 0.25 for the
    // lower-left corner, 96 / 256 and 48 / 128 give 0.375 for the upper-right.
    image->SetSprite(Sprite::Create("icon", texture, Rect(64, 32, 32, 16)));
    const VertexHelper& m = image->mesh();
    EXPECT_EQ(m.GetUIVertex(0).uv0, Vector2(0.25f, 0.25f));
    EXPECT_EQ(m.GetUIVertex(2).uv0, Vector2(0.375f, 0.375f));
    EXPECT_EQ(image->mainTexture(), texture);
    image->SetNativeSize();
    // The native size is that of the sprite's rect, not of the 256 x 128 texture.
    EXPECT_EQ(image->rectTransform()->rect().size(), Vector2(32, 16));
    // A swapped-in sprite is drawn instead of the own one until cleared.
    image->SetOverrideSprite(Sprite::Create("other", nullptr, Rect(0, 0, 1, 1)));
    // The override has no texture, so the plain white one is used. It doesn't fall back to the
    // texture of the image's own sprite.
    EXPECT_EQ(image->mainTexture(), CanvasTexture::White());
    image->SetOverrideSprite(nullptr);
    EXPECT_EQ(image->mainTexture(), texture);
}

TEST_F(ImageMesh, MeshIsRebuiltOnlyWhenSomethingChanged) {
    // An unchanged address of the first vertex stands for an unchanged mesh. The pointer must not
    // be used after the resize below, as a rebuild may move the vertices.
    const UIVertex* first = &image->mesh().vertices()[0];
    image->mesh();
    EXPECT_EQ(&image->mesh().vertices()[0], first);
    EXPECT_FLOAT_EQ(first->position.x, -50.0f);
    image->rectTransform()->SetSizeDelta({10, 10});
    EXPECT_FLOAT_EQ(image->mesh().GetUIVertex(0).position.x, -5.0f);
}

TEST_F(ImageMesh, RawImageDrawsItsUVRect) {
    // Parented to the canvas that the fixture's image already uses, as a sibling of that image.
    GameObject* go =
        Node("Map", image->gameObject()->transform()->parent()->gameObject(), {0, 0}, {0, 0}, {10, 10});
    auto* raw = go->AddComponent<RawImage>();
    auto target = CanvasTexture::FromRenderTexture(RenderTexture::Create(512, 256));
    raw->SetTexture(target);
    // Given as x, y, width and height, so the upper-right corner is at 0.5 + 0.5 = 1.0 and 0.25 +
    // 0.5 = 0.75.
    raw->SetUVRect({0.5f, 0.25f, 0.5f, 0.5f});
    EXPECT_EQ(raw->mainTexture(), target);
    EXPECT_EQ(target->width(), 512);
    EXPECT_EQ(target->height(), 256);
    EXPECT_EQ(raw->mesh().GetUIVertex(0).uv0, Vector2(0.5f, 0.25f));
    EXPECT_EQ(raw->mesh().GetUIVertex(2).uv0, Vector2(1.0f, 0.75f));
}

class CustomMesh : public CanvasTest {};

// A graphic that builds its own mesh, the way the route line on the map does.
class Strip : public Graphic {
public:
    void OnPopulateMesh(VertexHelper& vh) override {
        const Color32 c(color());
        vh.AddVert({0, 0, 0}, c, {0, 0});
        vh.AddVert({0, 10, 0}, c, {0, 1});
        vh.AddVert({10, 10, 0}, c, {1, 1});
        vh.AddVert({10, 0, 0}, c, {1, 0});
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 1);
        vh.AddTriangle(0, 1, 9);  // names a vertex that does not exist
        ++builds;
    }
    // Counts the runs of OnPopulateMesh, which lets the test tell a reused mesh from one rebuilt
    // with the same contents.
    int builds = 0;
};

TEST_F(CustomMesh, PopulateMeshRunsWhenMarkedDirtyAndBadTrianglesAreDropped) {
    // The capture has to exist before the first mesh() call, as the message about the bad triangle
    // is logged while the mesh is built.
    ScopedLogCapture log;
    GameObject* go = Node("Path", MakeCanvas(), {0, 0}, {0, 0}, {10, 10});
    auto* strip = go->AddComponent<Strip>();
    strip->SetColor({1, 0, 0, 1});
    EXPECT_EQ(strip->mesh().currentVertCount(), 4);
    // The triangle naming vertex 9 is dropped whole, and the two valid ones keep their order.
    EXPECT_EQ(strip->mesh().indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 1}));
    EXPECT_TRUE(log.Contains("names a missing vertex"));
    strip->mesh();
    // Three mesh() calls so far have led to one build. Only marking the vertices dirty causes the
    // second.
    EXPECT_EQ(strip->builds, 1);
    strip->SetVerticesDirty();
    strip->mesh();
    EXPECT_EQ(strip->builds, 2);
}

}  // namespace
