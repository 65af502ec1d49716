/*
 * Loads TrueType fonts and draws their glyphs on demand into one alpha atlas per pixel size. Get
 * finds a font by name and caches it, FaceForPixelSize makes the face for a size, and GetGlyph
 * measures a glyph, has Place find room and renders it there. When the atlas runs out, Grow
 * doubles it, or at the height limit it is wiped and refilled. Both raise generation_, which marks
 * atlas coordinates taken earlier as out of date.
 */
#include "engine/canvas/Font.h"

// Kept file-local, as the other stb users in the engine do, so no two copies of the implementation clash.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/data/Template.h"

namespace Engine {

struct Font::Impl {
    // The font info points into these bytes, so they must stay unchanged for as long as it is
    // used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        EngineLog::Error("Font not found: " + path);
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const unsigned char* bytes = font->impl_->data.data();
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (font->impl_->data.empty() || offset < 0 || !stbtt_InitFont(&font->impl_->info, bytes, offset)) {
        EngineLog::Error("Font '" + path + "' is not a TrueType font");
        return nullptr;
    }
    font->name_ = std::filesystem::path(path).stem().string();
    return font;
}

std::shared_ptr<Font> Font::Get(const std::string& key) {
    static std::map<std::string, std::shared_ptr<Font>> cache;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Keys are plain names; anything that could walk out of the font folders is refused.
    if (key.empty() || key.find('/') != std::string::npos || key.find('\\') != std::string::npos ||
        key.find("..") != std::string::npos) {
        EngineLog::Warning("Font key '" + key + "' is not a plain name");
        return nullptr;
    }
    std::shared_ptr<Font> font;
    for (const std::string& path :
         {ContentPath("fonts/" + key + ".ttf"), "/usr/share/fonts/truetype/dejavu/" + key + ".ttf"}) {
        // Skips a missing file quietly; Load would log an error for it.
        if (!std::filesystem::exists(path)) continue;
        font = Load(path);
        if (font) break;
    }
    if (!font) {
        EngineLog::Warning("Font '" + key + "' not found");
        return nullptr;
    }
    font->name_ = key;
    cache[key] = font;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    return Get("DejaVuSans");
}

Font::Face& Font::FaceForPixelSize(int pixelSize) {
    // Sizes out of range share the nearest face: 0 gives 1, 400 gives 256.
    pixelSize = std::clamp(pixelSize, 1, 256);
    auto& slot = faces_[pixelSize];
    if (slot) return *slot;
    slot.reset(new Face());
    Face& face = *slot;
    face.font_ = this;
    face.pixelSize_ = pixelSize;
    // Scales by the em square: in a font with 2048 units per em, 32 pixels give 32 / 2048 =
    // 0.015625 pixels per unit.
    face.scale_ = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    face.ascent_ = ascent * face.scale_;
    face.descent_ = descent * face.scale_;
    face.lineGap_ = gap * face.scale_;
    // Doubles towards twelve times the pixel size: 32 asks for 384 and gets 512, while 256 asks
    // for 3072 and stops at 2048.
    int side = 128;
    while (side < pixelSize * 12 && side < 2048) side *= 2;
    face.texture_ = std::make_shared<CanvasTexture>(side, side, CanvasTexture::Format::Alpha8);
    return face;
}

// Fills shelves left to right with a one-texel gap, which keeps linear filtering from picking up a
// neighbour. In a 128 wide atlas, a 10 wide glyph at shelfX_ 120 needs 131, so it starts the next
// shelf at x 1.
bool Font::Face::Place(int w, int h, int& x, int& y) {
    const int width = texture_->width(), height = texture_->height();
    if (w + 2 > width) return false;
    if (shelfX_ + w + 1 > width) {
        shelfY_ += shelfHeight_ + 1;
        shelfX_ = 1;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + 1 > height) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// Doubles the atlas height, keeping every glyph where it is in texels (their v coordinates change).
void Font::Face::Grow() {
    const int width = texture_->width(), height = texture_->height();
    // Moved out first because Resize keeps nothing. The width stays the same, so the rows still
    // line up and a flat copy is enough.
    std::vector<uint8_t> old = std::move(texture_->pixels);
    texture_->Resize(width, height * 2);
    std::copy(old.begin(), old.end(), texture_->pixels.begin());
    ++generation_;
}

const Font::Glyph& Font::Face::GetGlyph(uint32_t codepoint) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
    const stbtt_fontinfo* info = &font_->impl_->info;
    // Index 0 means the font lacks the character. '?' itself is excluded, or a font without it
    // would recurse endlessly.
    if (codepoint != '?' && stbtt_FindGlyphIndex(info, static_cast<int>(codepoint)) == 0) {
        Glyph fallback = GetGlyph('?');
        return glyphs_[codepoint] = fallback;
    }
    const int cp = static_cast<int>(codepoint);
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, cp, &advance, &bearing);
    g.advance = advance * scale_;
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetCodepointBitmapBox(info, cp, scale_, scale_, &ix0, &iy0, &ix1, &iy1);
    g.x0 = static_cast<float>(ix0);
    g.x1 = static_cast<float>(ix1);
    // The y axis of stb_truetype points down and the glyph's points up: iy0 = -10 and iy1 = 2
    // become y0 = -2 and y1 = 10.
    g.y0 = static_cast<float>(-iy1);
    g.y1 = static_cast<float>(-iy0);
    g.width = ix1 - ix0;
    g.height = iy1 - iy0;
    if (g.width > 0 && g.height > 0) {
        int x = 0, y = 0;
        while (!Place(g.width, g.height, x, y)) {
            if (texture_->height() < 4096) {
                Grow();
                continue;
            }
            // Full: start over at the current size; texts rebuild against the new layout.
            std::fill(texture_->pixels.begin(), texture_->pixels.end(), 0);
            texture_->MarkChanged();
            glyphs_.clear();
            shelfX_ = shelfY_ = 1;
            shelfHeight_ = 0;
            ++generation_;
            // A glyph that does not fit even an empty atlas keeps its advance and is left without
            // a picture.
            if (!Place(g.width, g.height, x, y)) g.width = g.height = 0;
            break;
        }
        g.atlasX = x;
        g.atlasY = y;
        if (g.width > 0)
            stbtt_MakeCodepointBitmap(
                info, texture_->pixels.data() + static_cast<size_t>(y) * texture_->width() + x, g.width,
                g.height, texture_->width(), scale_, scale_, cp);
        texture_->MarkChanged();
    }
    // Stored last, since the wipe above clears glyphs_; references returned earlier do not survive
    // it.
    return glyphs_[codepoint] = g;
}

float Font::Face::Kerning(uint32_t left, uint32_t right) const {
    return stbtt_GetCodepointKernAdvance(&font_->impl_->info, static_cast<int>(left),
                                         static_cast<int>(right)) *
           scale_;
}

void JsonCodec<FontPtr>::Read(const Json& j, FontPtr& v, LoadContext&) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    // An unknown name sets v to null, as Get returns null for it; other JSON types leave v alone.
    if (j.is_string()) v = Font::Get(j.get<std::string>());
}

}  // namespace Engine
