/*
 * Declares a layout component that fits its node to its content, with a separate mode for width
 * and height; both axis setters share Fit.
 */
#pragma once
#include "engine/canvas/EnumNames.h"
#include "engine/canvas/LayoutInterfaces.h"
#include "engine/core/Component.h"

namespace Engine {

// Sizes its own node to what its layout elements ask for (a text's preferred size, a layout group's total).
class ContentSizeFitter : public Behaviour, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    const char* TypeName() const override { return "ContentSizeFitter"; }
    static void Reflect(Reflector<ContentSizeFitter>& r);

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    std::size_t LayoutSettings() const override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Fit(int axis, FitMode mode);
};

// The specialization has to sit at namespace scope and before Reflect's body uses the fields, so
// Reflect is defined below it. Names follow the enum order, since a name's index is its value:
// "PreferredSize" reads as 2.
TOLVARAN_ENUM_NAMES(ContentSizeFitter::FitMode, "Unconstrained", "MinSize", "PreferredSize");

inline void ContentSizeFitter::Reflect(Reflector<ContentSizeFitter>& r) {
    r.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

}  // namespace Engine
