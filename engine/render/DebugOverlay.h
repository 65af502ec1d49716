#pragma once
#include <functional>
#include <map>

#include "engine/core/Runtime.h"

namespace Engine {

class Window;

// Dear ImGui drawn above everything in the windowed game: the developer console and debug views register
// panels. Development builds only; in a release build the overlay draws nothing.
class DebugOverlay : public EngineSystem {
public:
    ~DebugOverlay() override;
    static DebugOverlay* Find();
    int SystemOrder() const override { return 1000; }

    // Needs the window's GL context current on the main thread.
    void Attach(Window& window);
    void Detach();
    bool attached() const { return window_ != nullptr; }

    int AddPanel(std::function<void()> draw);
    void RemovePanel(int token);
    // True while an overlay widget holds the keyboard.
    bool WantsKeyboard() const;

    void OnRender() override;

private:
    Window* window_ = nullptr;
    int listener_ = 0;
    std::map<int, std::function<void()>> panels_;
    int nextPanel_ = 0;
};

}  // namespace Engine
