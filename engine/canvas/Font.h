#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canvas/CanvasTexture.h"
#include "engine/data/Reflect.h"

namespace Engine {

// A TrueType font read with stb_truetype, rasterised per pixel size into a glyph atlas as glyphs are first
// used. Sizes are em sizes in pixels. Metrics come from the font file, so text lays out the same with or
// without a GL context.
class Font {
public:
    struct Glyph {
        // Quad relative to the pen on the baseline, in pixels, y up.
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        float advance = 0.0f;
        // Place in the atlas, in texels; the glyph's top row is atlasY.
        int atlasX = 0, atlasY = 0, width = 0, height = 0;
    };

    // One pixel size: metrics and the atlas its glyphs are drawn into.
    class Face {
    public:
        int pixelSize() const { return pixelSize_; }
        float ascent() const { return ascent_; }
        // Negative: below the baseline.
        float descent() const { return descent_; }
        float lineGap() const { return lineGap_; }
        float lineHeight() const { return ascent_ - descent_ + lineGap_; }
        const std::shared_ptr<CanvasTexture>& texture() const { return texture_; }
        // Bumped when glyphs already in the atlas moved (it grew or was rebuilt), so meshes using them are
        // stale.
        uint32_t generation() const { return generation_; }
        // The glyph, rasterised now if it is new; a character the font lacks comes out as '?'.
        const Glyph& GetGlyph(uint32_t codepoint);
        float Kerning(uint32_t left, uint32_t right) const;

    private:
        friend class Font;
        bool Place(int w, int h, int& x, int& y);
        void Grow();
        const Font* font_ = nullptr;
        int pixelSize_ = 0;
        float scale_ = 0.0f;
        float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;
        std::shared_ptr<CanvasTexture> texture_;
        std::unordered_map<uint32_t, Glyph> glyphs_;
        int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
        uint32_t generation_ = 1;
    };

    ~Font();

    // Reads a font file; null and a log line when it cannot.
    static std::shared_ptr<Font> Load(const std::string& path);
    // By key: content/fonts/<key>.ttf, else the system's DejaVu folder; cached. Null when neither exists.
    static std::shared_ptr<Font> Get(const std::string& key);
    // DejaVuSans, the game's UI font.
    static std::shared_ptr<Font> Default();

    const std::string& name() const { return name_; }
    // Pixel sizes are clamped to [1, 256].
    Face& FaceForPixelSize(int pixelSize);

private:
    struct Impl;
    Font();
    std::string name_;
    std::unique_ptr<Impl> impl_;
    std::map<int, std::unique_ptr<Face>> faces_;
};

using FontPtr = std::shared_ptr<Font>;

// Templates name fonts by key.
template <>
struct JsonCodec<FontPtr> {
    static void Read(const Json& j, FontPtr& v, LoadContext&);
    static Json Write(const FontPtr& v, SaveContext&) { return v ? Json(v->name()) : Json(nullptr); }
};

}  // namespace Engine
