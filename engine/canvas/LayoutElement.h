/*
 * Lets a node state its own layout sizes or leave its parent's layout. LayoutUtility reads the
 * sizes through the ILayoutElement getters, while LayoutGroup reads the ignore flag when it
 * collects children. The setters bump the layout version that cached rectangles depend on.
 */
#pragma once
#include "engine/canvas/LayoutInterfaces.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Engine {

// Overrides the sizes a node reports to layout groups (negative values leave the other elements' opinion), or
// takes the node out of its parent's layout.
class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    const char* TypeName() const override { return "LayoutElement"; }
    // Binds the fields themselves rather than the setters, so a value written this way does not
    // pass through the setters' comparison and version bump.
    static void Reflect(Reflector<LayoutElement>& r) {
        r.Field("ignoreLayout", &LayoutElement::ignoreLayout_)
            .Field("minWidth", &LayoutElement::minWidth_)
            .Field("minHeight", &LayoutElement::minHeight_)
            .Field("preferredWidth", &LayoutElement::preferredWidth_)
            .Field("preferredHeight", &LayoutElement::preferredHeight_)
            .Field("flexibleWidth", &LayoutElement::flexibleWidth_)
            .Field("flexibleHeight", &LayoutElement::flexibleHeight_)
            .Field("layoutPriority", &LayoutElement::layoutPriority_);
    }

    bool ignoreLayout() const override { return ignoreLayout_; }
    float minWidth() const override { return minWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredWidth() const override { return preferredWidth_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    int layoutPriority() const override { return layoutPriority_; }

    void SetIgnoreLayout(bool v);
    void SetMinWidth(float v);
    void SetMinHeight(float v);
    void SetPreferredWidth(float v);
    void SetPreferredHeight(float v);
    void SetFlexibleWidth(float v);
    void SetFlexibleHeight(float v);
    void SetLayoutPriority(int v);

    void OnEnable() override;
    void OnDisable() override;

private:
    bool ignoreLayout_ = false;
    // Each size is decided alone: with a minimum of 50 and the rest left at -1, only the minimum
    // is overridden and the other sizes still come from the node's other elements.
    float minWidth_ = -1.0f;
    float minHeight_ = -1.0f;
    float preferredWidth_ = -1.0f;
    float preferredHeight_ = -1.0f;
    float flexibleWidth_ = -1.0f;
    float flexibleHeight_ = -1.0f;
    // One above the interface's default of 0, so an override wins even when it is smaller: 100
    // here beats a preferred width of 200 from an Image on the same node.
    int layoutPriority_ = 1;
};

}  // namespace Engine
