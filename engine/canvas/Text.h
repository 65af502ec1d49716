#pragma once
#include <string>
#include <vector>

#include "engine/canvas/CanvasTypes.h"
#include "engine/canvas/EnumNames.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/LayoutInterfaces.h"

namespace Engine {

// UTF-8 text in the node's rectangle. Glyphs are rasterised at the size they appear on screen (font size
// times the canvas scale), so text stays sharp on every resolution. Lines break at '\n' and, with Wrap, at
// spaces (or inside a word longer than the line); Truncate drops lines that do not fit the rectangle's height
// entirely.
class Text : public Graphic, public ILayoutElement {
public:
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    const char* TypeName() const override { return "Text"; }
    static void Reflect(Reflector<Text>& r);

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);
    // DejaVuSans when none is set.
    FontPtr font() const;
    void SetFont(FontPtr font);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m);

    // The lines as laid out in the current rectangle (before vertical truncation).
    std::vector<std::string> WrappedLines() const;
    // Height of one line in canvas units.
    float lineHeight() const;

    std::shared_ptr<CanvasTexture> mainTexture() const override;

    float minWidth() const override { return 0.0f; }
    // The widest line without wrapping.
    float preferredWidth() const override;
    float minHeight() const override { return 0.0f; }
    // All lines, wrapped at the current width.
    float preferredHeight() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    bool GeometryStale() const override;

private:
    struct Line {
        std::u32string chars;
        float width = 0.0f;  // pixels at the face's size
    };
    Font::Face* CurrentFace() const;
    float PixelsPerUnit() const;
    std::vector<Line> Layout(Font::Face& face, bool wrap, float maxWidthPixels) const;
    float Measure(Font::Face& face, const std::u32string& chars, size_t begin, size_t end) const;

    std::string text_;
    FontPtr font_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1.0f;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    mutable int builtPixelSize_ = 0;
    mutable uint32_t builtGeneration_ = 0;
    mutable const Font::Face* builtFace_ = nullptr;
};

TOLVARAN_ENUM_NAMES(Text::HorizontalWrapMode, "Wrap", "Overflow");
TOLVARAN_ENUM_NAMES(Text::VerticalWrapMode, "Truncate", "Overflow");

}  // namespace Engine
