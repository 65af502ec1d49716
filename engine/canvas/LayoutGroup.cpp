/*
 * Gives layout groups their shared machinery: it collects the children to arrange, turns padding
 * and alignment into a start offset, and hands child placement to RectTransform. The horizontal
 * input step must run first, since it rebuilds the child list. While enabled, a group is also
 * registered with CanvasSystem, which watches its settings.
 */
#include "engine/canvas/LayoutGroup.h"

#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UINode.h"
#include "engine/core/GameObject.h"

namespace Engine {

RectTransform* LayoutGroup::rectTransform() const {
    return RectTransform::Of(gameObject());
}

namespace {
// One enabled ignorer that says yes is enough; a disabled one has no say.
bool IgnoresLayout(const GameObject* go) {
    const UINode& node = UINode::Of(go);
    for (std::size_t i = 0; i < node.layout.size(); ++i) {
        const UINode::LayoutPart part = node.layout[i];
        if (part.ignorer && part.component->isActiveAndEnabled() && part.ignorer->ignoreLayout()) return true;
    }
    return false;
}
}  // namespace

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // The list holds raw pointers and is refreshed only here, in hierarchy order. Children that
    // are inactive, ignored or without a RectTransform are left out.
    rectChildren_.clear();
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeInHierarchy() || IgnoresLayout(go)) continue;
        if (RectTransform* rt = UINode::Of(go).rect) rectChildren_.push_back(rt);
    }
}

void LayoutGroup::SetDirty() {
    RectTransform::BumpLayoutVersion();
}
void LayoutGroup::OnEnable() {
    SetDirty();
    CanvasSystem::Get().WatchLayoutSettings(this, this);
}
void LayoutGroup::OnDisable() {
    SetDirty();
    // Uses Current rather than Get and checks it for null, so disabling also works when there is
    // no canvas system.
    if (CanvasSystem* system = CanvasSystem::Current()) system->UnwatchLayoutSettings(this);
}

std::size_t LayoutGroup::LayoutSettings() const {
    std::size_t d = 0;
    // The digest depends on the order of mixing as well as the values, so keep this order fixed. A
    // new setting that shapes the layout must be added here.
    for (int v : {padding.left, padding.right, padding.top, padding.bottom, static_cast<int>(childAlignment)})
        d = MixLayoutSetting(d, v);
    return d;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalAlignment(childAlignment) : VerticalAlignmentFromTop(childAlignment);
}

// With 200 available, padding of 10 on both sides and 100 required, the surplus is 80, so middle
// alignment starts at 10 + 40 = 50. Content that is too large gives a negative surplus: with 100
// available it is -20, and middle alignment starts at 0, inside the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding +
                           static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const float available = rectTransform()->rect().size()[axis];
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos) {
    if (!rect) return;
    // sizeDelta equals the actual size while both anchors coincide on this axis, and the call
    // below makes them coincide.
    SetChildAlongAxis(rect, axis, pos, rect->sizeDelta()[axis]);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size) {
    if (!rect) return;
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                        size);
}

}  // namespace Engine
