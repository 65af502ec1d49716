/*
 * Lays out a string in lines and writes one textured quad per visible glyph. The text is decoded
 * to code points, CurrentFace picks the font face for the size in screen pixels, and Layout breaks
 * and measures lines in those pixels; results are divided by PixelsPerUnit to return to canvas
 * units. The size queries and OnPopulateMesh share this path, so measured and drawn text agree.
 * OnPopulateMesh also notes the face and atlas generation it used, which GeometryStale later
 * compares with the current ones.
 */
#include "engine/canvas/Text.h"

#include <cmath>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(Text, "Text");

void Text::Reflect(Reflector<Text>& r) {
    ReflectGraphic(r);
    // Most properties go through the public accessors, so loading a value marks the text dirty.
    // The font getter reads font_ directly, so a text that relies on the default font does not
    // report that default as its own.
    r.Property<std::string>(
         "text", [](const Text& t) { return t.text(); }, [](Text& t, std::string s) { t.SetText(s); })
        .Property<FontPtr>(
            "font", [](const Text& t) { return t.font_; },
            [](Text& t, FontPtr f) { t.SetFont(std::move(f)); })
        .Property<int>(
            "fontSize", [](const Text& t) { return t.fontSize(); }, [](Text& t, int s) { t.SetFontSize(s); })
        .Property<TextAnchor>(
            "alignment", [](const Text& t) { return t.alignment(); },
            [](Text& t, TextAnchor a) { t.SetAlignment(a); })
        .Property<float>(
            "lineSpacing", [](const Text& t) { return t.lineSpacing(); },
            [](Text& t, float s) { t.SetLineSpacing(s); })
        .Property<HorizontalWrapMode>(
            "horizontalOverflow", [](const Text& t) { return t.horizontalOverflow(); },
            [](Text& t, HorizontalWrapMode m) { t.SetHorizontalOverflow(m); })
        .Property<VerticalWrapMode>(
            "verticalOverflow", [](const Text& t) { return t.verticalOverflow(); },
            [](Text& t, VerticalWrapMode m) { t.SetVerticalOverflow(m); });
}

namespace {

// Invalid bytes become U+FFFD (drawn as the font's fallback).
std::u32string DecodeUtf8(const std::string& s) {
    // The lead byte gives the number of continuation bytes and the top bits, and each continuation
    // byte adds six more. C3 A9 starts with cp = 3 and ends with (3 << 6) | 0x29 = 0xE9.
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80)
            cp = c;
        else if ((c & 0xE0) == 0xC0)
            extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, cp = c & 0x07;
        else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The sequence is cut off by the end of the string: one replacement stands for all that is
        // left.
        if (i + extra >= s.size()) {
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the byte that broke the sequence is read afresh:
            // C3 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// The reverse of DecodeUtf8, used to hand laid-out lines back as strings. U+20AC becomes E2 82 AC.
std::string EncodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace

void Text::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    SetAllDirty();
}

FontPtr Text::font() const {
    return font_ ? font_ : Font::Default();
}

void Text::SetFont(FontPtr font) {
    font_ = std::move(font);
    SetAllDirty();
}

void Text::SetFontSize(int size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    SetAllDirty();
}

void Text::SetAlignment(TextAnchor a) {
    alignment_ = a;
    // Alignment moves the glyphs but changes neither line breaks nor preferred size, so only the
    // vertices are marked dirty.
    SetVerticesDirty();
}

void Text::SetLineSpacing(float s) {
    lineSpacing_ = s;
    SetAllDirty();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    horizontalOverflow_ = m;
    SetAllDirty();
}

void Text::SetVerticalOverflow(VerticalWrapMode m) {
    verticalOverflow_ = m;
    SetAllDirty();
}

// Always positive, because callers divide by it; without a game object, a canvas or a positive
// scale it is 1.
float Text::PixelsPerUnit() const {
    if (!gameObject()) return 1.0f;
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : 1.0f;
    return s > 0.0f ? s : 1.0f;
}

Font::Face* Text::CurrentFace() const {
    FontPtr f = font();
    if (!f || fontSize_ <= 0) return nullptr;
    // The face is chosen for real screen pixels so glyphs match the canvas scale: size 14 at scale
    // 1.5 asks for 21 pixels. A change of scale can therefore change the face.
    const int pixels = static_cast<int>(std::lround(fontSize_ * PixelsPerUnit()));
    if (pixels <= 0) return nullptr;
    return &f->FaceForPixelSize(pixels);
}

// Width in pixels of the characters in [begin, end). Kerning counts only between pairs inside the
// range.
float Text::Measure(Font::Face& face, const std::u32string& chars, size_t begin, size_t end) const {
    float w = 0.0f;
    for (size_t i = begin; i < end; ++i) {
        w += face.GetGlyph(chars[i]).advance;
        if (i + 1 < end) w += face.Kerning(chars[i], chars[i + 1]);
    }
    return w;
}

// Greedy line breaking, with maxWidth in pixels. At 10 pixels per character, no kerning and
// maxWidth 50, "abc defg" reaches 50 at d; e would make it 60, so the line breaks at the space
// into "abc" and "defg".
std::vector<Text::Line> Text::Layout(Font::Face& face, bool wrap, float maxWidth) const {
    std::vector<Line> lines;
    const std::u32string all = DecodeUtf8(text_);
    auto emit = [&](const std::u32string& chars, size_t begin, size_t end) {
        // Trailing spaces stay in the line's characters but not in its width, so they do not push
        // centred or right-aligned text aside.
        size_t trimmed = end;
        while (trimmed > begin && chars[trimmed - 1] == U' ') --trimmed;
        Line line;
        line.chars = chars.substr(begin, end - begin);
        line.width = Measure(face, chars, begin, trimmed);
        lines.push_back(std::move(line));
    };
    size_t paragraphStart = 0;
    // The <= lets an empty paragraph at the end through: "" gives one empty line and "a\n" gives
    // two lines.
    while (paragraphStart <= all.size()) {
        size_t paragraphEnd = all.find(U'\n', paragraphStart);
        if (paragraphEnd == std::u32string::npos) paragraphEnd = all.size();
        const std::u32string p = all.substr(paragraphStart, paragraphEnd - paragraphStart);
        size_t lineStart = 0;
        size_t lastSpace = std::u32string::npos;
        float width = 0.0f;
        for (size_t i = 0; i < p.size(); ++i) {
            const float advance =
                face.GetGlyph(p[i]).advance + (i > lineStart ? face.Kerning(p[i - 1], p[i]) : 0.0f);
            if (p[i] == U' ') lastSpace = i;
            // A space never starts a new line, and i > lineStart keeps at least one character on
            // each line broken inside a word, even when maxWidth is narrower than a glyph.
            if (wrap && p[i] != U' ' && i > lineStart && width + advance > maxWidth) {
                if (lastSpace != std::u32string::npos && lastSpace >= lineStart) {
                    // The space at the break belongs to neither line.
                    emit(p, lineStart, lastSpace);
                    lineStart = lastSpace + 1;
                } else {
                    // No space on this line to break at, so the word is split before the character
                    // that does not fit.
                    emit(p, lineStart, i);
                    lineStart = i;
                }
                lastSpace = std::u32string::npos;
                // Characters after the break were already passed over, so the new line's width is
                // measured again from its start and then extended by the current character.
                width = Measure(face, p, lineStart, i);
                width += i > lineStart ? face.Kerning(p[i - 1], p[i]) : 0.0f;
                width += face.GetGlyph(p[i]).advance;
                continue;
            }
            width += advance;
        }
        emit(p, lineStart, p.size());
        paragraphStart = paragraphEnd + 1;
    }
    return lines;
}

std::vector<std::string> Text::WrappedLines() const {
    std::vector<std::string> out;
    Font::Face* face = CurrentFace();
    if (!face) return out;
    // The rect is in canvas units, while Layout works in pixels.
    const float maxWidth = rectTransform()->rect().width * PixelsPerUnit();
    for (const Line& l : Layout(*face, horizontalOverflow_ == HorizontalWrapMode::Wrap, maxWidth))
        out.push_back(EncodeUtf8(l.chars));
    return out;
}

float Text::lineHeight() const {
    Font::Face* face = CurrentFace();
    return face ? face->lineHeight() * lineSpacing_ / PixelsPerUnit() : 0.0f;
}

std::shared_ptr<CanvasTexture> Text::mainTexture() const {
    Font::Face* face = CurrentFace();
    return face ? face->texture() : CanvasTexture::White();
}

float Text::preferredWidth() const {
    Font::Face* face = CurrentFace();
    if (!face) return 0.0f;
    float widest = 0.0f;
    // Without wrapping only newlines break lines, so this is the width of the widest paragraph.
    for (const Line& l : Layout(*face, false, 0.0f)) widest = Mathf::Max(widest, l.width);
    return widest / PixelsPerUnit();
}

float Text::preferredHeight() const {
    Font::Face* face = CurrentFace();
    if (!face) return 0.0f;
    // The line count depends on the current rect width when wrapping, so the width has to be
    // settled before this is asked.
    const float maxWidth = rectTransform()->rect().width * PixelsPerUnit();
    const size_t n = Layout(*face, horizontalOverflow_ == HorizontalWrapMode::Wrap, maxWidth).size();
    return static_cast<float>(n) * lineHeight();
}

bool Text::GeometryStale() const {
    Font::Face* face = CurrentFace();
    // With no face now, the mesh is out of date only if the last one was built with a face.
    if (!face) return builtFace_ != nullptr;
    return face != builtFace_ || face->generation() != builtGeneration_;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    Font::Face* face = CurrentFace();
    // Noted before the early return, so a text with nothing to draw does not keep reporting itself
    // as stale.
    builtFace_ = face;
    if (!face || text_.empty()) {
        builtGeneration_ = face ? face->generation() : 0;
        return;
    }
    const float ppu = PixelsPerUnit();
    const Rect r = rectTransform()->rect();
    const bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
    std::vector<Line> lines = Layout(*face, wrap, r.width * ppu);
    // Laying out may have grown the atlas; read its size (and glyph places) only afterwards.
    builtGeneration_ = face->generation();
    const float lineH = face->lineHeight() * lineSpacing_ / ppu;
    if (verticalOverflow_ == VerticalWrapMode::Truncate && lineH > 0.0f) {
        // Whole lines only: a height of 50 with lines of 20 keeps 2. The small tolerance saves a
        // last line that fits exactly but comes out as, say, 2.9999 through rounding.
        const size_t fit = static_cast<size_t>(std::floor(r.height / lineH + 1e-3f));
        if (lines.size() > fit) lines.resize(fit);
    }
    if (lines.empty()) return;
    const float blockHeight = lineH * static_cast<float>(lines.size());
    const float vAlign = VerticalAlignmentFromTop(alignment_);
    // The slack is shared out by vAlign: with height 100, a block of 40 and 0.5, the text starts
    // 30 below the top edge. A block taller than the rect makes the slack negative, so at 0.5 it
    // sticks out equally above and below.
    const float top = r.yMax() - (r.height - blockHeight) * vAlign;
    const float hAlign = HorizontalAlignment(alignment_);
    const float texW = static_cast<float>(face->texture()->width());
    const float texH = static_cast<float>(face->texture()->height());
    const Color32 c(color());
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const float lineWidth = line.width / ppu;
        float penX = r.xMin() + (r.width - lineWidth) * hAlign;
        // y points up, so each further line is subtracted; the ascent leads from the line's top
        // down to its baseline.
        const float baseline = top - li * lineH - face->ascent() / ppu;
        for (size_t i = 0; i < line.chars.size(); ++i) {
            const Font::Glyph g = face->GetGlyph(line.chars[i]);
            // Glyphs without a picture get no quad but still move the pen below.
            if (g.width > 0 && g.height > 0) {
                const float x0 = penX + g.x0 / ppu, x1 = penX + g.x1 / ppu;
                const float y0 = baseline + g.y0 / ppu, y1 = baseline + g.y1 / ppu;
                const float u0 = g.atlasX / texW, u1 = (g.atlasX + g.width) / texW;
                // The glyph's top row is atlasY; rows map straight to v.
                const float vTop = g.atlasY / texH, vBottom = (g.atlasY + g.height) / texH;
                // Taken before the vertices are added, so the triangles index this glyph's own
                // four corners: bottom left, top left, top right, bottom right.
                const int start = vh.currentVertCount();
                vh.AddVert({x0, y0, 0.0f}, c, {u0, vBottom});
                vh.AddVert({x0, y1, 0.0f}, c, {u0, vTop});
                vh.AddVert({x1, y1, 0.0f}, c, {u1, vTop});
                vh.AddVert({x1, y0, 0.0f}, c, {u1, vBottom});
                vh.AddTriangle(start, start + 1, start + 2);
                vh.AddTriangle(start + 2, start + 3, start);
            }
            penX += g.advance / ppu;
            // The same kerning rule as in Measure; otherwise the drawn line would not match the
            // width used to align it.
            if (i + 1 < line.chars.size()) penX += face->Kerning(line.chars[i], line.chars[i + 1]) / ppu;
        }
    }
}

}  // namespace Engine
