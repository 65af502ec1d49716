#pragma once

#include <cstddef>
#include <functional>

namespace Engine {

// Folds one setting into a LayoutSettings digest.
inline std::size_t MixLayoutSetting(std::size_t digest, double value) {
    return digest ^ (std::hash<double>{}(value) + 0x9e3779b97f4a7c15ULL + (digest << 6) + (digest >> 2));
}

// The layout pass asks every element for its sizes, children before parents, one axis at a time: first all
// horizontal inputs, then the horizontal layout top down, then the same vertically (a wrapped text's height
// depends on the width it was given). A negative size means "no opinion".
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1.0f; }
    virtual float preferredWidth() const { return -1.0f; }
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return -1.0f; }
    virtual float preferredHeight() const { return -1.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    // Among elements on one object, the highest priority that has an opinion wins.
    virtual int layoutPriority() const { return 0; }
};

// Sets rectangles: of its children (a layout group) or of its own node (a self controller, run first).
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // A digest of the public settings that shape this layout: the UI pass lays out again when it changes.
    virtual std::size_t LayoutSettings() const { return 0; }
};

class ILayoutSelfController : public ILayoutController {};

// A node whose layout ignorer says so is left out of its parent's layout group.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

}  // namespace Engine
