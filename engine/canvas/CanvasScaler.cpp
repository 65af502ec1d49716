/*
 * Works out a UI scale factor from the screen size, either a fixed one or a blend of the width and
 * height ratios.
 */
#include "engine/canvas/CanvasScaler.h"

#include <cmath>

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(CanvasScaler, "CanvasScaler");

float CanvasScaler::ComputeScaleFactor(Vector2Int screenSize) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0 ||
        screenSize.y <= 0)
        return 1.0f;
    // With reference 800x600, screen 1600x600 and match 0.5, the logs are 1 and 0, the blend 0.5
    // and the factor about 1.41.
    const float logWidth = std::log2(static_cast<float>(screenSize.x) / referenceResolution.x);
    const float logHeight = std::log2(static_cast<float>(screenSize.y) / referenceResolution.y);
    const float blended = Mathf::Lerp(logWidth, logHeight, matchWidthOrHeight);
    return std::exp2(blended);
}

}  // namespace Engine
