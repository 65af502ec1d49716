/*
 * Checks that sprite atlases, a JSON description beside a picture, load into the shared sprite
 * registry. Tests write small files to a temporary directory, call LoadAtlas and look sprites up
 * by name; two others use the HUD atlas made by the build. The main rule is the change of
 * direction: descriptions count rows from the top, while stored rectangles and texture pixels
 * count from the bottom.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/canvas/Sprite.h"
#include "engine/core/Log.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

class SpriteAtlas : public ::testing::Test {
protected:
    // The registry is static and outlives the fixture, so names left in it would be found by later
    // tests. The full list is used whichever test ran, so it also covers names that were not
    // loaded.
    void TearDown() override {
        for (const char* n :
             {"t/red", "t/blue", "hud/button", "hud/button_round", "hud/star", "hud/icon_pause"})
            Sprite::Unregister(n);
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is complete before LoadAtlas reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir.path() / name) << text; }
    TestSupport::TempDir dir;
};

TEST_F(SpriteAtlas, RectsAreReadTopDownAndStoredBottomUp) {
    // 4 x 4: the top two rows red, the bottom two blue.
    PixelBuffer picture(4, 4, {0, 0, 255, 255});
    // Rows 2 and 3 are the upper half, as y counts upwards in the buffer.
    for (int x = 0; x < 4; ++x)
        for (int y = 2; y < 4; ++y) picture.SetPixel(x, y, {255, 0, 0, 255});
    ASSERT_TRUE(picture.WritePng((dir.path() / "atlas.png").string()));
    Write("atlas.json", R"({"texture": "atlas.png", "sprites": [
        {"name": "t/red", "rect": [0, 0, 4, 2], "border": [1, 0, 1, 0], "pivot": [0, 1]},
        {"name": "t/blue", "rect": [1, 2, 2, 2]}]})");
    EXPECT_EQ(Sprite::LoadAtlas((dir.path() / "atlas.json").string()), 2);
    SpritePtr red = Sprite::Find("t/red");
    ASSERT_NE(red, nullptr);
    // The stored y is picture height - top - height: 4 - 0 - 2 = 2 for red and 4 - 2 - 2 = 0 for
    // blue. Dividing red by the picture size of 4 gives the uv values 0.5 and 0.5.
    EXPECT_EQ(red->rect(), Rect(0, 2, 4, 2));
    EXPECT_EQ(red->uvRect(), Rect(0, 0.5f, 1, 0.5f));
    EXPECT_FLOAT_EQ(red->border().left, 1.0f);
    EXPECT_EQ(red->pivot(), Vector2(0, 1));
    const auto& texture = red->texture()->texture();
    ASSERT_NE(texture, nullptr);
    // The stored rectangle can index the texture directly, with no further flip.
    EXPECT_EQ(texture->GetPixel(0, static_cast<int>(red->rect().y)), Color32(255, 0, 0, 255));
    SpritePtr blue = Sprite::Find("t/blue");
    EXPECT_EQ(blue->rect(), Rect(1, 0, 2, 2));
    EXPECT_EQ(texture->GetPixel(1, 0), Color32(0, 0, 255, 255));
    // Sprites of one atlas share one texture object.
    EXPECT_EQ(blue->texture(), red->texture());
}

TEST_F(SpriteAtlas, BadDescriptionsLoadNothing) {
    // Must be in place before the loads, as the messages are checked at the end.
    ScopedLogCapture log;
    EXPECT_EQ(Sprite::LoadAtlas((dir.path() / "missing.json").string()), 0);
    Write("broken.json", "{not json");
    EXPECT_EQ(Sprite::LoadAtlas((dir.path() / "broken.json").string()), 0);
    Write("escape.json", R"({"texture": "../../etc/picture.png", "sprites": []})");
    EXPECT_EQ(Sprite::LoadAtlas((dir.path() / "escape.json").string()), 0);
    Write("absolute.json", R"({"texture": "/etc/picture.png", "sprites": []})");
    EXPECT_EQ(Sprite::LoadAtlas((dir.path() / "absolute.json").string()), 0);
    Write("nopicture.json",
          R"({"texture": "gone.png", "sprites": [{"name": "t/red", "rect": [0, 0, 1, 1]}]})");
    EXPECT_EQ(Sprite::LoadAtlas((dir.path() / "nopicture.json").string()), 0);
    // The description itself is well formed, but without its picture the sprite it names must not
    // be registered.
    EXPECT_EQ(Sprite::Find("t/red"), nullptr);
    EXPECT_TRUE(log.Contains("not found"));
    EXPECT_TRUE(log.Contains("no usable picture"));
}

// The atlas the build draws with tools/atlas.
TEST_F(SpriteAtlas, TheGeneratedHudAtlasHasItsSprites) {
    const std::string path = std::string(TOLVARAN_BUILD_DIR) + "/content/ui/hud_atlas.json";
    // Stops the test here if the atlas did not load, before the lookups that depend on it.
    ASSERT_GT(Sprite::LoadAtlas(path), 20);
    SpritePtr button = Sprite::Find("hud/button");
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->border().left, 20.0f);
    EXPECT_EQ(button->size(), Vector2(64, 64));
    SpritePtr round = Sprite::Find("hud/button_round");
    ASSERT_NE(round, nullptr);
    const auto& texture = round->texture()->texture();
    const Rect r = round->rect();
    // Opaque in the middle, clear in the corners.
    EXPECT_EQ(texture->GetPixel(static_cast<int>(r.center().x), static_cast<int>(r.center().y)).a, 255);
    // x and y of the rectangle are its bottom-left pixel, which lies outside the rounded shape.
    EXPECT_EQ(texture->GetPixel(static_cast<int>(r.x), static_cast<int>(r.y)).a, 0);
    EXPECT_NE(Sprite::Find("hud/star"), nullptr);
    EXPECT_NE(Sprite::Find("hud/icon_pause"), nullptr);
}

TEST_F(SpriteAtlas, HudSpritesResolveWithoutAnExplicitLoad) {
    // There is no LoadAtlas call in this test, so Find by itself has to supply the sprite. A name
    // under the same prefix that does not exist still gives null.
    SpritePtr close = Sprite::Find("hud/icon_close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->size(), Vector2(64, 64));
    EXPECT_EQ(Sprite::Find("hud/no_such_sprite"), nullptr);
}

}  // namespace
