/*
 * Checks the draw list that the canvas system builds on the CPU, so no window or graphics context
 * is needed. Each test lays out icons or text, calls BuildDrawList and inspects the vertices,
 * indices and batches it returns. A simple icon contributes one quad of 4 vertices and 6 indices,
 * and the expected counts and offsets follow from that. Quads appear in draw order: canvases by
 * sorting order, then depth first through each tree.
 */
#include <gtest/gtest.h>

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/Mask.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/Text.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace Engine;
using CanvasTesting::CanvasTest;

namespace {

class DrawList : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        canvas = MakeCanvas();
        atlas = std::make_shared<CanvasTexture>(64, 64);
        icon = Sprite::Create("icon", atlas, Rect(0, 0, 16, 16));
        // This sprite has a texture of its own, so placing it between two icons forces a new
        // batch.
        other = Sprite::Create("other", std::make_shared<CanvasTexture>(8, 8), Rect(0, 0, 8, 8));
    }
    Image* Icon(const std::string& name, Vector2 at, SpritePtr sprite, GameObject* parent = nullptr) {
        Image* img = ImageAt(name, parent ? parent : canvas, at, {20, 20});
        img->SetSprite(sprite);
        return img;
    }
    GameObject* canvas = nullptr;
    std::shared_ptr<CanvasTexture> atlas;
    SpritePtr icon, other;
};

TEST_F(DrawList, ConsecutiveGraphicsSharingTextureMaterialAndClipBatch) {
    Icon("A", {50, 50}, icon);
    Icon("B", {100, 50}, icon);
    Icon("C", {150, 50}, other);
    Icon("D", {200, 50}, icon);
    Image* grey = Icon("E", {250, 50}, icon);
    grey->SetMaterial(UIMaterial::Greyscale());
    CanvasDrawList list = system->BuildDrawList();
    // The batches are A with B, then C, D and E. D has the same texture as A but can't join its
    // batch, because C is drawn between them.
    ASSERT_EQ(list.batches.size(), 4u);
    EXPECT_EQ(list.batches[0].indexCount, 12u);
    EXPECT_EQ(list.batches[0].texture, atlas);
    EXPECT_EQ(list.batches[1].texture, other->texture());
    // A, B and C come first with 6 indices each, so D starts at 18.
    EXPECT_EQ(list.batches[2].firstIndex, 18u);
    EXPECT_EQ(list.batches[3].material, UIMaterial::Greyscale());
    EXPECT_EQ(list.vertices.size(), 20u);
    EXPECT_EQ(list.screenSize.x, 1280);
}

TEST_F(DrawList, ClippedGraphicsCarryTheirScissor) {
    GameObject* view = Node("View", canvas, {0, 0}, {400, 300}, {100, 80});
    view->AddComponent<RectMask2D>();
    Icon("Inside", {50, 40}, icon, view);
    Icon("Outside", {600, 600}, icon);
    Image* unmasked = Icon("Unmasked", {50, 40}, icon, view);
    // Opts out of the parent's clip although it sits at the same place as Inside.
    unmasked->maskable = false;
    CanvasDrawList list = system->BuildDrawList();
    // Draw order is Inside, Unmasked (both under View), then Outside; the two unclipped ones share a batch.
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_TRUE(list.batches[0].clipped);
    EXPECT_EQ(list.batches[0].clipRect, Rect::MinMaxRect(350, 260, 450, 340));
    EXPECT_EQ(list.batches[0].indexCount, 6u);
    EXPECT_FALSE(list.batches[1].clipped);
    EXPECT_EQ(list.batches[1].indexCount, 12u);
}

TEST_F(DrawList, VerticesAreInScreenPixelsInSortingOrder) {
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2.0f;
    Icon("Low", {10, 10}, icon);
    GameObject* top = MakeCanvas("Top", 5);
    Icon("High", {600, 300}, other, top);
    GameObject* bottom = MakeCanvas("Bottom", -5);
    Icon("Lowest", {640, 360}, icon, bottom);
    // The frame lets the scaler apply its factor before the vertices are built.
    Frames(1);
    CanvasDrawList list = system->BuildDrawList();
    ASSERT_EQ(list.vertices.size(), 12u);
    // Bottom canvas first: centred on the screen at scale 1.
    EXPECT_FLOAT_EQ(list.vertices[0].x, 630.0f);
    EXPECT_FLOAT_EQ(list.vertices[0].y, 350.0f);
    // Then the scaled canvas: canvas unit (10, 10) is pixel (20, 20); the 20-unit icon is 40 pixels.
    EXPECT_FLOAT_EQ(list.vertices[4].x, 0.0f);
    // Vertex 6 is the corner opposite vertex 4 in the second quad, so its x is the right edge.
    EXPECT_FLOAT_EQ(list.vertices[6].x, 40.0f);
    EXPECT_FLOAT_EQ(list.vertices[8].x, 590.0f);
}

TEST_F(DrawList, GroupAlphaAndTintMultiplyTheVertexColour) {
    GameObject* money = Stretch("Money", canvas);
    auto* group = money->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    Image* img = Icon("Coin", {100, 100}, icon, money);
    img->SetColor({1.0f, 0.5f, 0.0f, 1.0f});
    img->CrossFadeColor({0.5f, 1.0f, 1.0f, 1.0f});
    CanvasDrawList list = system->BuildDrawList();
    ASSERT_EQ(list.vertices.size(), 4u);
    const CanvasVertex& v = list.vertices[0];
    // Colour times tint gives (0.5, 0.5, 0, 1). The group scales only alpha, to 0.5, and 0.5 * 255
    // = 127.5 rounds to 128.
    EXPECT_EQ(v.r, 128);
    EXPECT_EQ(v.g, 128);
    EXPECT_EQ(v.b, 0);
    EXPECT_EQ(v.a, 128);
    group->alpha = 0.0f;
    // Fully transparent graphics are left out of the list altogether, not emitted with zero alpha.
    EXPECT_TRUE(system->BuildDrawList().vertices.empty());
}

TEST_F(DrawList, HiddenThingsAreNotDrawn) {
    Image* mask = Icon("MaskGraphic", {100, 100}, icon);
    mask->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    Icon("Child", {10, 10}, icon, mask->gameObject());
    // The 4 vertices belong to the child; the mask's own graphic is missing while its content
    // still draws.
    EXPECT_EQ(system->BuildDrawList().vertices.size(), 4u);
    canvas->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_TRUE(system->BuildDrawList().batches.empty());
    // Enabled again first, so that the next check depends on the inactive object alone.
    canvas->GetComponent<Canvas>()->SetEnabled(true);
    canvas->SetActive(false);
    EXPECT_TRUE(system->BuildDrawList().batches.empty());
}

TEST_F(DrawList, TextDrawsFromItsGlyphAtlas) {
    GameObject* go = Node("Label", canvas, {0, 0}, {300, 300}, {200, 50});
    auto* text = go->AddComponent<Text>();
    text->SetText("Go");
    text->SetColor({1, 1, 0, 1});
    CanvasDrawList list = system->BuildDrawList();
    ASSERT_EQ(list.batches.size(), 1u);
    // The atlas holds only glyph coverage, so the text colour has to come from the vertices.
    EXPECT_EQ(list.batches[0].texture->format(), CanvasTexture::Format::Alpha8);
    EXPECT_EQ(list.vertices[0].r, 255);
    EXPECT_EQ(list.vertices[0].b, 0);
    // The label is 200 wide around x 300, so each glyph quad must stay within x 200 to 400.
    for (const CanvasVertex& v : list.vertices) {
        EXPECT_GE(v.x, 200.0f);
        EXPECT_LE(v.x, 400.0f);
    }
}

}  // namespace
