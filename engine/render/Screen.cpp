/*
 * Keeps one process-wide output size and routes requests to change it. With a handler installed,
 * SetResolution passes the request on and leaves the stored size alone until NotifySize reports
 * the outcome; with none, it stores the request itself.
 */
#include "engine/render/Screen.h"

namespace Engine {

namespace {
struct ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    bool fullScreen = false;
    Screen::ResolutionHandler handler;
};
// Built on first use, so static initialisers elsewhere can call Screen in any order.
ScreenState& State() {
    static ScreenState s;
    return s;
}
}  // namespace

int Screen::width() {
    return State().width;
}
int Screen::height() {
    return State().height;
}
bool Screen::fullScreen() {
    return State().fullScreen;
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    if (width < 1 || height < 1) return;
    ScreenState& s = State();
    if (s.handler) {
        s.handler(width, height, fullScreen);
        return;
    }
    NotifySize(width, height, fullScreen);
}

void Screen::NotifySize(int width, int height, bool fullScreen) {
    if (width < 1 || height < 1) return;
    ScreenState& s = State();
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
}

void Screen::SetResolutionHandler(ResolutionHandler handler) {
    State().handler = std::move(handler);
}

}  // namespace Engine
