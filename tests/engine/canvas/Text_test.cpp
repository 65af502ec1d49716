/*
 * Drives a text label through wrapping, alignment, truncation, sizing and glyph atlas handling,
 * and checks the results as numbers. The fixture puts one label with font size 20 in a 200 by 100
 * rect; a test changes its string or settings, then reads the wrapped lines, preferred sizes or
 * mesh straight back. Because most reads follow a setter with no frame between, they also check
 * that a change reaches the next result at once. Vertex counts rest on four vertices per drawn
 * glyph, and positions are in the label's local space, with the origin at the rect's centre.
 */
#include "engine/canvas/Text.h"

#include <gtest/gtest.h>

#include "engine/canvas/ContentSizeFitter.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;
using Lines = std::vector<std::string>;

namespace {

struct Extent {
    // The bounds start inside out, so the first vertex replaces all four. A mesh without vertices
    // comes back with its minimum above its maximum.
    float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
};

Extent MeshExtent(const VertexHelper& m) {
    Extent e;
    for (const UIVertex& v : m.vertices()) {
        e.xMin = std::min(e.xMin, v.position.x);
        e.xMax = std::max(e.xMax, v.position.x);
        e.yMin = std::min(e.yMin, v.position.y);
        e.yMax = std::max(e.yMax, v.position.y);
    }
    return e;
}

class TextLayout : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        canvas = MakeCanvas();
        // The local rect is centred on the origin and spans -100 to 100 across and -50 to 50 up.
        // The limits in the alignment and wrapping tests come from this size, so change them
        // together.
        GameObject* go = Node("Label", canvas, {0, 0}, {300, 300}, {200, 100});
        text = go->AddComponent<Text>();
        text->SetFontSize(20);
    }
    GameObject* canvas = nullptr;
    Text* text = nullptr;
};

TEST_F(TextLayout, DefaultFontIsDejaVuWithRealMetrics) {
    ASSERT_NE(text->font(), nullptr);
    EXPECT_EQ(text->font()->name(), "DejaVuSans");
    text->SetText("Hi");
    // DejaVu Sans: line height about 1.16 em.
    EXPECT_NEAR(text->lineHeight(), 20.0f * 1.164f, 0.5f);
    const VertexHelper& m = text->mesh();
    // Two glyphs of four vertices each.
    EXPECT_EQ(m.currentVertCount(), 8);
    EXPECT_EQ(text->mainTexture()->format(), CanvasTexture::Format::Alpha8);
}

TEST_F(TextLayout, WrapsAtSpacesAndInsideLongWords) {
    text->SetText("the quick brown fox jumps over the lazy dog");
    const Lines lines = text->WrappedLines();
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    // Joining the lines with one space gives back the input only if each break swallowed exactly
    // one space and lost no letter.
    for (const auto& l : lines) joined += (joined.empty() ? "" : " ") + l;
    EXPECT_EQ(joined, "the quick brown fox jumps over the lazy dog");
    for (const auto& l : lines) EXPECT_NE(l.front(), ' ');
    // There is no space to break at here, so more than one line means the word itself was split.
    text->SetText("Supercalifragilisticexpialidocious-and-more-and-more");
    EXPECT_GT(text->WrappedLines().size(), 1u);
    text->SetHorizontalOverflow(Text::HorizontalWrapMode::Overflow);
    EXPECT_EQ(text->WrappedLines().size(), 1u);
    // Horizontal overflow is still on, so these four lines come from the newlines alone. The empty
    // line must stay as an entry of its own, or the text below it would move up.
    text->SetText("one\ntwo\n\nfour");
    EXPECT_EQ(text->WrappedLines(), (Lines{"one", "two", "", "four"}));
}

TEST_F(TextLayout, GlyphsStayInsideTheRectWhenWrapping) {
    text->SetText("Mission complete: collect your reward at the garage");
    // Vertical overflow keeps lines past the bottom edge in the mesh, so their horizontal extent
    // is checked too.
    text->SetVerticalOverflow(Text::VerticalWrapMode::Overflow);
    const Extent e = MeshExtent(text->mesh());
    // Local space: the rect runs from -100 to 100 across.
    EXPECT_GE(e.xMin, -100.5f);
    EXPECT_LE(e.xMax, 100.5f);
    EXPECT_EQ(text->mesh().currentVertCount() % 4, 0);
}

TEST_F(TextLayout, AlignmentPlacesTheBlock) {
    text->SetText("OK");
    text->SetAlignment(TextAnchor::UpperLeft);
    const Extent upperLeft = MeshExtent(text->mesh());
    EXPECT_NEAR(upperLeft.xMin, -100.0f, 2.0f);
    // The mesh bounds the letter shapes and not the line box, so the top of the capitals sits a
    // little below the edge at 50. That is why this tolerance is wider than the horizontal one.
    EXPECT_NEAR(upperLeft.yMax, 50.0f, 6.0f);
    text->SetAlignment(TextAnchor::MiddleCenter);
    const Extent centre = MeshExtent(text->mesh());
    EXPECT_NEAR((centre.xMin + centre.xMax) * 0.5f, 0.0f, 1.5f);
    EXPECT_NEAR((centre.yMin + centre.yMax) * 0.5f, 0.0f, 3.0f);
    text->SetAlignment(TextAnchor::LowerRight);
    const Extent lowerRight = MeshExtent(text->mesh());
    EXPECT_NEAR(lowerRight.xMax, 100.0f, 2.0f);
    EXPECT_GE(lowerRight.yMin, -50.0f);
    // Capitals rest on the baseline, and the room for descenders lies below it, so the lowest
    // vertex stays a few units above the edge at -50.
    EXPECT_LT(lowerRight.yMin, -40.0f);
}

TEST_F(TextLayout, TruncateDropsLinesThatDoNotFit) {
    text->SetText("1\n2\n3\n4\n5\n6\n7\n8");
    const int perLine = 4;
    // With a line height near 23.3, 100 / 23.3 is about 4.3, so four whole lines fit. One digit
    // per line makes that 16 vertices, against 32 once overflow shows all eight lines.
    const int fit = static_cast<int>(100.0f / text->lineHeight());
    EXPECT_EQ(text->mesh().currentVertCount(), fit * perLine);
    text->SetVerticalOverflow(Text::VerticalWrapMode::Overflow);
    EXPECT_EQ(text->mesh().currentVertCount(), 8 * perLine);
}

TEST_F(TextLayout, PreferredSizeFollowsTheText) {
    text->SetText("ab");
    const float two = text->preferredWidth();
    text->SetText("abab");
    EXPECT_NEAR(text->preferredWidth(), 2 * two, 1.0f);
    text->SetText("one\ntwo");
    EXPECT_NEAR(text->preferredHeight(), 2 * text->lineHeight(), 1e-3f);
    auto* fitter = text->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    text->SetText("$ 1,250");
    // The fitter resizes the rect during a frame, not when the text is set, so one frame must pass
    // before the rect is read.
    Frames(1);
    EXPECT_NEAR(text->rectTransform()->rect().width, text->preferredWidth(), 1e-3f);
    EXPECT_NEAR(text->rectTransform()->rect().height, text->lineHeight(), 1e-3f);
}

TEST_F(TextLayout, GlyphsAreRasterisedAtTheScreenSize) {
    text->SetText("A");
    text->mesh();
    const int small = text->font()->FaceForPixelSize(20).pixelSize();
    EXPECT_EQ(small, 20);
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The expected scale is 2: a font size of 20 canvas units then covers 40 screen pixels, which
    // selects the 40 pixel face below.
    scaler->referenceResolution = {640, 360};
    const Extent before = MeshExtent(text->mesh());
    // Twice the pixels, the same size in canvas units; the mesh notices the new face.
    EXPECT_EQ(text->mainTexture(), text->font()->FaceForPixelSize(40).texture());
    const Extent after = MeshExtent(text->mesh());
    // Positions are in canvas units, so the sharper glyphs may differ from the old ones only by
    // rounding, not by the factor of two.
    EXPECT_NEAR(after.xMax - after.xMin, before.xMax - before.xMin, 1.0f);
}

TEST_F(TextLayout, Utf8AndMissingCharacters) {
    text->SetText("Caf\xc3\xa9 \xd0\x96");
    EXPECT_EQ(text->WrappedLines(), (Lines{"Caf\xc3\xa9 \xd0\x96"}));
    // The bytes form six characters, two of them two bytes long. The space draws nothing, which
    // leaves five quads.
    EXPECT_EQ(text->mesh().currentVertCount(), 5 * 4);
    // A broken sequence and a character the font does not have still draw (as the fallback).
    text->SetText("a\xff\xe4\xb8");
    // The letter, the stray byte and the cut-off sequence give one quad each; the two bytes of the
    // cut-off sequence share a single fallback.
    EXPECT_EQ(text->mesh().currentVertCount(), 3 * 4);
    text->SetText(std::string("\xf0\x9f\x98\x80"));
    // Four bytes make one character, so one fallback quad is drawn and not four.
    EXPECT_EQ(text->mesh().currentVertCount(), 4);
}

TEST_F(TextLayout, AtlasGrowthRebuildsEarlierTexts) {
    GameObject* other = Node("Other", canvas, {0, 0}, {300, 500}, {1000, 100});
    auto* big = other->AddComponent<Text>();
    big->SetFontSize(20);
    // A font of its own, so the atlas starts empty however the other tests used the shared one.
    FontPtr font = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_NE(font, nullptr);
    text->SetFont(font);
    big->SetFont(font);
    text->SetText("a");
    text->mesh();
    Font::Face& face = text->font()->FaceForPixelSize(20);
    // Generation and height are read before the second text is meshed, as the values to compare
    // with once the atlas has grown.
    const uint32_t generation = face.generation();
    const int height = face.texture()->height();
    // Enough distinct glyphs (Latin extended, Greek, Cyrillic) to overflow the first atlas page.
    auto encode = [](uint32_t cp) {
        if (cp < 0x80) return std::string(1, static_cast<char>(cp));
        // Two bytes reach up to 0x7FF, which covers the range used below. For example 0x100
        // becomes 0xC4 0x80: 0x100 >> 6 is 4, and the low six bits are zero.
        return std::string{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    };
    std::string many;
    for (uint32_t cp = 0x100; cp < 0x500; ++cp) many += encode(cp);
    big->SetText(many);
    // On a single line no glyph is lost to vertical truncation, so all 1024 characters ask for
    // room in the atlas.
    big->SetHorizontalOverflow(Text::HorizontalWrapMode::Overflow);
    system->BuildDrawList();
    ASSERT_GT(face.texture()->height(), height);
    EXPECT_NE(face.generation(), generation);
    // The early text's texture coordinates now point at its glyph in the taller atlas.
    const Font::Glyph g = face.GetGlyph('a');
    // The coordinate is a fraction of the atlas height. When the height grows, the same glyph row
    // gives a smaller fraction, so a mesh kept from before the growth would sample the wrong
    // place.
    EXPECT_FLOAT_EQ(text->mesh().GetUIVertex(1).uv0.y,
                    static_cast<float>(g.atlasY) / face.texture()->height());
}

}  // namespace
