#pragma once
#include "engine/canvas/EnumNames.h"
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"

namespace Engine {

// Scales a root canvas so that layouts authored for one resolution fit others. With ScaleWithScreenSize the
// factor blends the width ratio and the height ratio logarithmically: match 0 follows the width, 1 the
// height.
class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    const char* TypeName() const override { return "CanvasScaler"; }
    static void Reflect(Reflector<CanvasScaler>& r);

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{800.0f, 600.0f};
    float matchWidthOrHeight = 0.0f;

    float ComputeScaleFactor(Vector2Int screenSize) const;
};

TOLVARAN_ENUM_NAMES(CanvasScaler::ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");

inline void CanvasScaler::Reflect(Reflector<CanvasScaler>& r) {
    r.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

}  // namespace Engine
