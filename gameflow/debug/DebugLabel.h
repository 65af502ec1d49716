#pragma once
#include <functional>
#include <string>

#include "engine/math/Vector3.h"

namespace Keltra::Debugging {

// A line of white debug text drawn by the developer overlay while it lives: at a quarter of the screen width,
// 40 pixels down, in a 200 x 50 box at font size 40. Nothing is drawn headless or in release builds; the text
// is read only when a frame is drawn, so it always shows the current state.
class DebugLabel {
public:
    explicit DebugLabel(std::function<std::string()> text);
    ~DebugLabel();
    DebugLabel(const DebugLabel&) = delete;
    DebugLabel& operator=(const DebugLabel&) = delete;

    // "(x, y, z)" with two decimals, the way the overlays print vectors.
    static std::string FormatVector(Engine::Vector3 v);
    static std::string FormatNumber(float value);

private:
    void Draw() const;

    std::function<std::string()> text_;
    // Overlay windows are told apart by name, so each label has its own.
    std::string name_;
    int panel_ = -1;
};

}  // namespace Keltra::Debugging
