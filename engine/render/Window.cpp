/*
 * Opens an SDL window with an OpenGL context and turns SDL's events into calls on the application,
 * Screen and the listeners. Setup runs in a fixed order of video driver, context attributes,
 * window, then context; a step that fails undoes the earlier ones before it throws. The first
 * window to open claims Screen, reporting its drawable size there and serving resolution requests,
 * until it is destroyed. Event listeners are shared across windows, while context-close listeners
 * belong to one window.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"

namespace Engine {

namespace {

// Tokens count up from 1 and are not reused, so a stale token cannot remove someone else's
// listener.
struct Listeners {
    int next = 1;
    std::vector<std::pair<int, Window::EventListener>> list;
};
Listeners& EventListeners() {
    static Listeners l;
    return l;
}

// The window that currently serves Screen, or null. When it closes, the role goes to the next
// window constructed, not to one already open.
Window* screenWindow = nullptr;

// A variable that is set but empty counts as not set.
bool EnvNamesDriver() {
    const char* env = std::getenv("SDL_VIDEODRIVER");
    return env && *env;
}

// Passing null leaves the choice of driver to SDL and the environment.
bool TryInitVideo(const char* driverHint) {
    if (driverHint) SDL_SetHint(SDL_HINT_VIDEODRIVER, driverHint);
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // The hint would otherwise stick for later windows of the same process.
    if (driverHint) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return ok;
}

// Starts SDL's video once per window (SDL counts the references).
void InitVideo(bool offscreen) {
    // With video already running this only adds a reference for the destructor to release. The
    // driver stays as it is, whatever `offscreen` asks for.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return;
    }
    // A driver named in the environment is respected: neither off-screen attempt below is made,
    // and a failure to start it is reported instead.
    const bool pinned = EnvNamesDriver();
    if (offscreen && !pinned && TryInitVideo("offscreen")) return;
    if (TryInitVideo(nullptr)) return;
    // Copied now because the fallback attempt may replace SDL's error text, and the first failure
    // is the one worth reporting.
    const std::string firstError = SDL_GetError();
    if (!pinned && !offscreen && TryInitVideo("offscreen")) {
        EngineLog::Info("No display: drawing with the off-screen video driver");
        return;
    }
    throw std::runtime_error("Cannot start SDL video: " + firstError);
}

}  // namespace

Window::Window(WindowOptions options) : options_(std::move(options)) {
    InitVideo(options_.offscreen);
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // Off-screen windows are hidden too, since InitVideo may have ended up on a driver with a real
    // display.
    if (options_.hidden || options_.offscreen) flags |= SDL_WINDOW_HIDDEN;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.width < 1 ? 1 : options_.width,
                               options_.height < 1 ? 1 : options_.height, flags);
    if (!window_) {
        // The text is copied before shutting down, which could overwrite it.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("Cannot open a window: " + error);
    }
    context_ = SDL_GL_CreateContext(window_);
    // SDL makes a new context current, which the version query depends on. The version is ten
    // times the major number plus the minor, so 3.3 reads as 33.
    if (!context_ || epoxy_gl_version() < 33) {
        std::string error = context_ ? "OpenGL 3.3 is not available" : SDL_GetError();
        if (context_) SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("Cannot create an OpenGL 3.3 context: " + error);
    }
    fullscreen_ = options_.fullscreen;
    if (!options_.offscreen) SetVSync(options_.vsync);
    if (!screenWindow) {
        screenWindow = this;
        ownsScreen_ = true;
        // The handler captures this window, so the destructor has to take it out of Screen again.
        Screen::SetResolutionHandler([this](int w, int h, bool fs) {
            // Leaving fullscreen comes first so that the size applies to the normal window. In
            // fullscreen the requested size is ignored, because this mode takes the desktop's.
            SetFullscreen(fs);
            if (!fs) SetSize(w, h);
        });
        // Replaces Screen's earlier size with the real one at once, without waiting for a resize
        // event.
        ReportSize();
    }
}

Window::~Window() {
    // Close listeners release GPU objects, so they need this window's context current while they
    // run.
    MakeCurrent();
    // Moved out first, so a listener that adds or removes close listeners does not disturb the
    // loop. Removing one at this point no longer stops it from being called.
    auto listeners = std::move(closeListeners_);
    for (auto& [token, listener] : listeners) listener();
    if (ownsScreen_) {
        Screen::SetResolutionHandler(nullptr);
        screenWindow = nullptr;
    }
    // The context is detached and deleted before its window, and the video reference goes last.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::unique_ptr<Window> Window::CreateOffscreen(int width, int height) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.offscreen = true;
    o.resizable = false;
    o.vsync = false;
    // Turns the constructor's exception into a null result, for callers that can carry on without
    // graphics.
    try {
        return std::make_unique<Window>(o);
    } catch (const std::exception& e) {
        EngineLog::Error(std::string("No off-screen GL context: ") + e.what());
        return nullptr;
    }
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(window_, context_);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

const char* Window::videoDriver() const {
    return SDL_GetCurrentVideoDriver();
}

// Does nothing for windows that do not own Screen, so a second window cannot overwrite the game's
// size.
void Window::ReportSize() {
    if (ownsScreen_) Screen::NotifySize(width(), height(), fullscreen_);
}

void Window::SetSize(int width, int height) {
    if (width < 1 || height < 1) return;
    SDL_SetWindowSize(window_, width, height);
    ReportSize();
}

void Window::SetFullscreen(bool fullscreen) {
    if (fullscreen == fullscreen_) return;
    // The flag changes only after SDL accepts the switch, so a refusal leaves it and Screen as
    // they were.
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        EngineLog::Warning(std::string("Fullscreen switch refused: ") + SDL_GetError());
        return;
    }
    fullscreen_ = fullscreen;
    ReportSize();
}

bool Window::SetVSync(bool on) {
    // The swap interval belongs to the current context, so this one has to be current first.
    MakeCurrent();
    // Records true only when vsync was asked for and granted. Asking for it off therefore returns
    // true whatever SDL answers.
    vsync_ = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 && on;
    if (on && !vsync_) EngineLog::Info("Vsync is not available on this display");
    return vsync_ == on;
}

void Window::Present() {
    SDL_GL_SwapWindow(window_);
}

void Window::HandleWindowEvent(const SDL_Event& e) {
    // The queue carries events for every window of the process; those of other windows are not
    // handled here.
    if (e.window.windowID != SDL_GetWindowID(window_)) return;
    // A window can be open with no runtime, and then the application calls are skipped while the
    // window's own state is still kept.
    const bool haveRuntime = Runtime::Current() != nullptr;
    switch (e.window.event) {
        // One resize can raise both events; reporting twice merely stores the same size again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            ReportSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (haveRuntime) Application::NotifyFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (haveRuntime) Application::NotifyFocus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // The flag pairs each pause with one resume: repeated minimise events do not pause
            // again, and a window first shown does not send a resume.
            if (!minimised_ && haveRuntime) Application::NotifyPause(true);
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (minimised_ && haveRuntime) Application::NotifyPause(false);
            minimised_ = false;
            break;
        default:
            break;
    }
}

void Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            if (Runtime::Current()) Application::Quit(0);
        } else if (e.type == SDL_WINDOWEVENT) {
            HandleWindowEvent(e);
        } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            // Key repeats are filtered out above, so holding the shortcut toggles once instead of
            // flickering.
            const SDL_Keycode k = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) ToggleFullscreen();
        }
        // A listener may add or remove listeners: walk a copy, skipping any removed meanwhile.
        const auto listeners = EventListeners().list;
        for (const auto& [token, listener] : listeners) {
            const auto& live = EventListeners().list;
            // Tokens are compared because std::function values cannot be. A listener added during
            // this event is first called for the next one.
            if (std::any_of(live.begin(), live.end(), [t = token](const auto& p) { return p.first == t; }))
                listener(e);
        }
    }
}

int Window::AddEventListener(EventListener listener) {
    Listeners& l = EventListeners();
    const int token = l.next++;
    l.list.emplace_back(token, std::move(listener));
    return token;
}

// An unknown or already removed token is ignored.
void Window::RemoveEventListener(int token) {
    auto& list = EventListeners().list;
    std::erase_if(list, [token](const auto& p) { return p.first == token; });
}

// These tokens are counted per window and are separate from those of AddEventListener.
int Window::AddContextCloseListener(std::function<void()> listener) {
    const int token = nextCloseToken_++;
    closeListeners_.emplace_back(token, std::move(listener));
    return token;
}

void Window::RemoveContextCloseListener(int token) {
    std::erase_if(closeListeners_, [token](const auto& p) { return p.first == token; });
}

}  // namespace Engine
