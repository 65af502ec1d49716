/*
 * Draws one texture as a single quad over the node's rectangle, tinted by the graphic's colour.
 * Both setters mark the vertices dirty, and OnPopulateMesh then builds the quad from the current
 * rectangle and UV rectangle.
 */
#include "engine/canvas/RawImage.h"

#include "engine/canvas/RectTransform.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(RawImage, "RawImage");

void RawImage::Reflect(Reflector<RawImage>& r) {
    ReflectGraphic(r);
    r.Property<std::shared_ptr<CanvasTexture>>(
        "texture", [](const RawImage& i) { return i.texture(); },
        [](RawImage& i, std::shared_ptr<CanvasTexture> t) { i.SetTexture(std::move(t)); });
}

void RawImage::SetTexture(std::shared_ptr<CanvasTexture> texture) {
    texture_ = std::move(texture);
    SetVerticesDirty();
}

void RawImage::SetUVRect(Rect r) {
    uvRect_ = r;
    SetVerticesDirty();
}

std::shared_ptr<CanvasTexture> RawImage::mainTexture() const {
    // The fallback texture lets an image without a texture still draw as a coloured quad.
    return texture_ ? texture_ : CanvasTexture::White();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = rectTransform()->rect();
    const Color32 c(color());
    // Corners run bottom left, top left, top right, bottom right, each paired with the same corner
    // of uvRect_. A uvRect_ of x 0.5 and width 0.5 stretches the texture's right half over the
    // whole rectangle.
    vh.AddVert({r.xMin(), r.yMin(), 0.0f}, c, {uvRect_.xMin(), uvRect_.yMin()});
    vh.AddVert({r.xMin(), r.yMax(), 0.0f}, c, {uvRect_.xMin(), uvRect_.yMax()});
    vh.AddVert({r.xMax(), r.yMax(), 0.0f}, c, {uvRect_.xMax(), uvRect_.yMax()});
    vh.AddVert({r.xMax(), r.yMin(), 0.0f}, c, {uvRect_.xMax(), uvRect_.yMin()});
    // The triangles share the diagonal from 0 to 2. The indices are absolute, so the helper must
    // hold no earlier vertices.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

}  // namespace Engine
