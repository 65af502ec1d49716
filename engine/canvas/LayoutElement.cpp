/*
 * Stores layout overrides and bumps the global layout version when one really changes. Turning the
 * component on or off bumps it too, because LayoutUtility and LayoutGroup skip disabled parts.
 */
#include "engine/canvas/LayoutElement.h"

#include "engine/canvas/RectTransform.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(LayoutElement, "LayoutElement");

namespace {
// The exact comparison keeps repeated assignments of one value from outdating the rectangles that
// RectTransform caches per version. A NaN never equals itself, so it bumps each time.
template <class T>
void Change(T& field, T value) {
    if (field == value) return;
    field = value;
    RectTransform::BumpLayoutVersion();
}
}  // namespace

void LayoutElement::SetIgnoreLayout(bool v) {
    Change(ignoreLayout_, v);
}
void LayoutElement::SetMinWidth(float v) {
    Change(minWidth_, v);
}
void LayoutElement::SetMinHeight(float v) {
    Change(minHeight_, v);
}
void LayoutElement::SetPreferredWidth(float v) {
    Change(preferredWidth_, v);
}
void LayoutElement::SetPreferredHeight(float v) {
    Change(preferredHeight_, v);
}
void LayoutElement::SetFlexibleWidth(float v) {
    Change(flexibleWidth_, v);
}
void LayoutElement::SetFlexibleHeight(float v) {
    Change(flexibleHeight_, v);
}
void LayoutElement::SetLayoutPriority(int v) {
    Change(layoutPriority_, v);
}

void LayoutElement::OnEnable() {
    RectTransform::BumpLayoutVersion();
}
void LayoutElement::OnDisable() {
    RectTransform::BumpLayoutVersion();
}

}  // namespace Engine
