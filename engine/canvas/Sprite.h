#pragma once
#include <memory>
#include <string>

#include "engine/canvas/CanvasTexture.h"
#include "engine/data/Reflect.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Engine {

// Insets of a sprite's nine-slice frame, in sprite pixels.
struct SpriteBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    bool IsZero() const { return left == 0.0f && bottom == 0.0f && right == 0.0f && top == 0.0f; }
};

// A rectangle of a texture (usually an atlas) with an optional nine-slice border. One sprite pixel is one
// canvas unit at its native size.
class Sprite {
public:
    // `rect` in texture pixels, y up from the bottom of the texture.
    static std::shared_ptr<Sprite> Create(std::string name, std::shared_ptr<CanvasTexture> texture, Rect rect,
                                          SpriteBorder border = {}, Vector2 pivot = {0.5f, 0.5f});

    // Sprites by key ("hud/button_round"), as templates name them. The HUD atlas the build draws
    // (content/ui/hud_atlas.json in the build folder) is read on the first lookup of a "hud/" key.
    static void Register(std::shared_ptr<Sprite> sprite);
    static std::shared_ptr<Sprite> Find(const std::string& name);
    static void Unregister(const std::string& name);
    // Registers every sprite of an atlas description written by the atlas tool:
    // {"texture": "file.png", "sprites": [{"name", "rect": [x, y, w, h] (pixels, y down from the top of the
    // picture), "border": [left, bottom, right, top], "pivot": [x, y]}]}. The picture is read from the same
    // folder. Returns the number registered; 0 (and a log line) when the file or picture cannot be read.
    static int LoadAtlas(const std::string& jsonPath);

    const std::string& name() const { return name_; }
    const std::shared_ptr<CanvasTexture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vector2 size() const { return rect_.size(); }
    SpriteBorder border() const { return border_; }
    Vector2 pivot() const { return pivot_; }
    // The rect in normalised texture coordinates.
    Rect uvRect() const;

private:
    std::string name_;
    std::shared_ptr<CanvasTexture> texture_;
    Rect rect_;
    SpriteBorder border_;
    Vector2 pivot_{0.5f, 0.5f};
};

using SpritePtr = std::shared_ptr<Sprite>;

// Templates name sprites by key.
template <>
struct JsonCodec<SpritePtr> {
    static void Read(const Json& j, SpritePtr& v, LoadContext&);
    static Json Write(const SpritePtr& v, SaveContext&);
};

}  // namespace Engine
