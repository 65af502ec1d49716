#pragma once
#include "engine/canvas/Graphic.h"

namespace Engine {

// Draws a whole texture (or the part given by uvRect), such as a camera's render target or the map picture.
class RawImage : public Graphic {
public:
    const char* TypeName() const override { return "RawImage"; }
    static void Reflect(Reflector<RawImage>& r);

    const std::shared_ptr<CanvasTexture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<CanvasTexture> texture);
    Rect uvRect() const { return uvRect_; }
    void SetUVRect(Rect r);

    std::shared_ptr<CanvasTexture> mainTexture() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<CanvasTexture> texture_;
    Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace Engine
