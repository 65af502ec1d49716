#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace Engine {

struct WindowOptions {
    std::string title = "Tolvaran";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;
    // An invisible window for rendering without a display: SDL's "offscreen" driver unless SDL_VIDEODRIVER
    // names another, then a hidden window on whatever driver works.
    bool offscreen = false;
};

// The game's window and its OpenGL 3.3 core context (SDL2). The first window open keeps Screen's size
// current. Without a display a plain window falls back to the off-screen driver, so the same code runs under
// Xvfb, on a desktop and on a machine with neither.
class Window {
public:
    // Throws std::runtime_error when no window or no GL 3.3 context can be made.
    explicit Window(WindowOptions options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // An off-screen context of the given size; null (and a log line) when none can be made.
    static std::unique_ptr<Window> CreateOffscreen(int width, int height);

    // Drains SDL's event queue: quit asks the application to quit, size changes update Screen, focus changes
    // reach Application::NotifyFocus, minimising and restoring reach Application::NotifyPause; F11 and
    // Alt+Enter toggle fullscreen. Every event then goes to the event listeners.
    void PumpEvents();
    // Shows the frame drawn since the last call.
    void Present();
    void MakeCurrent();

    // Drawable size in pixels.
    int width() const;
    int height() const;
    void SetSize(int width, int height);
    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    // Vsync on when the driver allows it; returns whether it took effect.
    bool SetVSync(bool on);
    bool vsync() const { return vsync_; }
    bool isOffscreen() const { return options_.offscreen; }
    const char* videoDriver() const;

    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

    // Every SDL event the window pumps, for the input layer and overlays. Listeners are shared by all
    // windows.
    using EventListener = std::function<void(const SDL_Event&)>;
    static int AddEventListener(EventListener listener);
    static void RemoveEventListener(int token);

    // Called with the context current just before it is destroyed, so GPU objects can be released.
    int AddContextCloseListener(std::function<void()> listener);
    void RemoveContextCloseListener(int token);

private:
    void HandleWindowEvent(const SDL_Event& e);
    void ReportSize();

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool minimised_ = false;
    bool ownsScreen_ = false;
    int nextCloseToken_ = 1;
    std::vector<std::pair<int, std::function<void()>>> closeListeners_;
};

}  // namespace Engine
