#pragma once

#include <functional>

namespace Engine {

// The size of the game's output in pixels. The open window keeps it current; without a window (headless runs)
// it holds the size off-screen frames and the camera maths use. Screen positions have their origin at the
// bottom-left corner, x to the right and y up.
class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int width();
    static int height();
    static bool fullScreen();
    // Resizes the open window; headless it just sets the size. Sizes below 1 pixel are ignored.
    static void SetResolution(int width, int height, bool fullScreen);
    static void SetResolution(int width, int height) { SetResolution(width, height, fullScreen()); }

    // The window reports its real size here and routes resolution requests to itself.
    static void NotifySize(int width, int height, bool fullScreen);
    using ResolutionHandler = std::function<void(int width, int height, bool fullScreen)>;
    static void SetResolutionHandler(ResolutionHandler handler);
};

}  // namespace Engine
