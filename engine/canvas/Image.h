#pragma once
#include "engine/canvas/EnumNames.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/LayoutInterfaces.h"
#include "engine/canvas/Sprite.h"

namespace Engine {

// Draws a sprite (or plain colour without one): stretched over the rectangle, nine-sliced by the sprite's
// border, or filled part way. Horizontal and vertical fills cut the rectangle along one axis; radial fills
// sweep about a corner (90), an edge's midpoint (180) or the centre (360), with angles measured as if each
// quarter of the swept area were square, so a fill of one eighth of a 360 fill ends exactly in a corner
// whatever the aspect.
class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left, Right };
    enum class OriginVertical { Bottom, Top };
    enum class Origin90 { BottomLeft, TopLeft, TopRight, BottomRight };
    enum class Origin180 { Bottom, Left, Top, Right };
    enum class Origin360 { Bottom, Right, Top, Left };

    const char* TypeName() const override { return "Image"; }
    static void Reflect(Reflector<Image>& r);

    const SpritePtr& sprite() const { return sprite_; }
    void SetSprite(SpritePtr sprite);
    // Shown instead of the sprite while set (sprite-swap transitions use it).
    const SpritePtr& overrideSprite() const { return overrideSprite_; }
    void SetOverrideSprite(SpritePtr sprite);
    const SpritePtr& activeSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }

    Type type() const { return type_; }
    void SetType(Type type);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool clockwise);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool fill);
    // Simple and filled images keep the sprite's aspect inside the rectangle, placed by the pivot.
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve);

    // Sizes the rectangle to the sprite.
    void SetNativeSize();

    std::shared_ptr<CanvasTexture> mainTexture() const override;

    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Rect DrawingRect() const;
    Rect SpriteUV() const;
    void GenerateSimple(VertexHelper& vh) const;
    void GenerateSliced(VertexHelper& vh) const;
    void GenerateFilled(VertexHelper& vh) const;
    void GenerateRadial(VertexHelper& vh, Rect r, Rect uv) const;

    SpritePtr sprite_;
    SpritePtr overrideSprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
};

TOLVARAN_ENUM_NAMES(Image::Type, "Simple", "Sliced", "Filled");
TOLVARAN_ENUM_NAMES(Image::FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360");

}  // namespace Engine
