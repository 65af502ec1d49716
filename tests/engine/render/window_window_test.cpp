/*
 * Checks how a window and its frames behave around the drawn picture: resizing, screenshots,
 * window events, the fullscreen key and a run without a window. Events are pushed into SDL's queue
 * and take effect when PumpEvents reads them, so the checks come after that call. A screenshot is
 * requested for a given frame and its status is read after enough frames have run. The last test
 * has no window fixture and creates its own Runtime.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/engine/render/RenderFixture.h"

using namespace Engine;
using RenderTests::At;
using RenderTests::SameColor;

namespace {

const Color kSky{0.1f, 0.2f, 0.3f, 1.0f};

class WindowBehaviourTest : public RenderTests::WindowTest {};

// Horizontal and vertical extent, in pixels, of the run of `color` through screen point p.
std::pair<int, int> RunThrough(const PixelBuffer& f, Vector3 p, Color color) {
    const int x0 = static_cast<int>(p.x), y0 = static_cast<int>(p.y);
    // Contains has to come first: it keeps GetPixel inside the picture and ends the walks below at
    // the border.
    auto match = [&](int x, int y) { return f.Contains(x, y) && SameColor(f.GetPixel(x, y), color); };
    // The starting pixel itself is not tested, so a point that misses the colour altogether can
    // give a run of 1 by 1.
    int l = x0, r = x0, d = y0, u = y0;
    while (match(l - 1, y0)) --l;
    while (match(r + 1, y0)) ++r;
    while (match(x0, d - 1)) --d;
    while (match(x0, u + 1)) ++u;
    // Both ends are inclusive, hence the + 1: from 10 to 14 is 5 pixels.
    return {r - l + 1, u - d + 1};
}

TEST_F(WindowBehaviourTest, ResizingKeepsTheAspectSoSquaresStaySquare) {
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0}, kSky);
    Shape("Square", PrimitiveType::Quad, {0, 0, 0}, Color::red());
    Frames(1);
    const auto before = RunThrough(renderer->ReadFrame(), cam->WorldToScreenPoint({0, 0, 0}), Color::red());
    // The quad is square and faces the camera, so both extents should agree, with 2 pixels allowed
    // for its edges.
    EXPECT_NEAR(before.first, before.second, 2);

    window->SetSize(480, 240);
    // The new size is checked after the window's events have been handled; SetResolution further
    // down is expected to act without this step.
    window->PumpEvents();
    EXPECT_EQ(Screen::width(), 480);
    EXPECT_EQ(Screen::height(), 240);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    Frames(1);
    const PixelBuffer frame = renderer->ReadFrame();
    ASSERT_EQ(frame.width, 480);
    ASSERT_EQ(frame.height, 240);
    const Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
    // The camera looks at the origin, so the projected point moves to the middle of the new width:
    // 480 / 2 = 240.
    EXPECT_NEAR(centre.x, 240.0f, 0.01f);
    const auto after = RunThrough(frame, centre, Color::red());
    EXPECT_NEAR(after.first, after.second, 2) << "a stretched view would make the square wider than tall";
    EXPECT_NEAR(after.second, before.second, 2) << "the vertical field of view is kept";
    // Close to the top right corner of the enlarged window, to show that the new area is drawn
    // too.
    EXPECT_TRUE(SameColor(frame.GetPixel(475, 235), kSky));

    Screen::SetResolution(200, 300);
    EXPECT_EQ(window->width(), 200);
    EXPECT_EQ(window->height(), 300);
    EXPECT_FLOAT_EQ(cam->aspect(), 200.0f / 300.0f);
}

TEST_F(WindowBehaviourTest, AScreenshotOfTheFrameIsWrittenTopRowFirst) {
    TestSupport::TempDir dir;
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0}, kSky);
    // In the upper half, so a picture written upside down puts it in the wrong place.
    Shape("High", PrimitiveType::Box, {0, 1.5f, 0}, Color::green());
    // Nothing here creates the "shots" folder, so writing the picture has to do it.
    const std::string path = (dir.path() / "shots" / "frame.png").string();
    // The 3 counts frames: after two the request must still be pending with no file on disk, and
    // the third writes it.
    renderer->RequestScreenshot(path, 3);
    Frames(2);
    EXPECT_EQ(renderer->screenshotStatus(), RenderSystem::ScreenshotStatus::Pending);
    EXPECT_FALSE(std::filesystem::exists(path));
    Frames(1);
    ASSERT_EQ(renderer->screenshotStatus(), RenderSystem::ScreenshotStatus::Written);
    PixelBuffer shot;
    ASSERT_TRUE(PixelBuffer::ReadPng(path, shot));
    EXPECT_EQ(shot.width, kWidth);
    EXPECT_EQ(shot.height, kHeight);
    const Vector3 p = cam->WorldToScreenPoint({0, 1.5f, 0});
    ASSERT_GT(p.y, kHeight / 2);
    EXPECT_TRUE(SameColor(At(shot, p), Color::green()));
    // The same column mirrored about the middle row. The box lies wholly in the upper half, so a
    // picture flipped top to bottom would show green here instead of sky.
    EXPECT_TRUE(SameColor(At(shot, {p.x, kHeight - p.y, 0}), kSky));
    // No temporary file may remain beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(WindowBehaviourTest, AnUnwritableScreenshotFailsAndTheGameGoesOn) {
    TestSupport::TempDir dir;
    MakeCamera({0, 0, -6}, {0, 0, 0}, kSky);
    // A file where the picture's folder should be.
    const std::filesystem::path blocker = dir.path() / "not-a-folder";
    // Opening for writing creates the empty file. A path that continues below a regular file
    // cannot be made, so the screenshot is certain to fail.
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    ScopedLogCapture log;
    renderer->RequestScreenshot((blocker / "x.png").string(), 1);
    // The request is for frame 1; the second frame shows that the loop keeps running after the
    // failure, as the frame count of 2 confirms.
    Frames(2);
    EXPECT_EQ(renderer->screenshotStatus(), RenderSystem::ScreenshotStatus::Failed);
    EXPECT_TRUE(log.Contains("Could not write the picture"));
    EXPECT_EQ(Time::frameCount(), 2);
}

// Records the pause and focus callbacks as words in the order they arrive, so one comparison
// checks both the kinds and their sequence.
class Watcher : public Behaviour {
public:
    std::vector<std::string> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { heard.push_back(focused ? "focus" : "blur"); }
};

// Queues a window event as if SDL had sent it. The window id ties it to this window, and since
// SDL_PushEvent copies the event, the local variable may go out of scope before the queue is
// pumped.
void PushWindowEvent(Window& w, Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w.sdlWindow());
    e.window.event = kind;
    SDL_PushEvent(&e);
}

TEST_F(WindowBehaviourTest, WindowEventsReachTheApplicationAndTheListeners) {
    window->PumpEvents();  // whatever the window manager said on opening
    Watcher* watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
    int seen = 0;
    // Captures seen by reference, so the listener has to be removed before this test returns.
    const int token = Window::AddEventListener([&seen](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT || e.type == SDL_QUIT) ++seen;
    });
    PushWindowEvent(*window, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(*window, SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(*window, SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(*window, SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(*window, SDL_WINDOWEVENT_FOCUS_GAINED);
    window->PumpEvents();
    // Five events give four words: the second minimize repeats a state already reported and must
    // not pause again, while the raw listener still counts it.
    EXPECT_EQ(watcher->heard, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_EQ(seen, 5);

    // Removed before the quit event is pushed, so seen staying at 5 proves the removal even though
    // the listener would count SDL_QUIT.
    Window::RemoveEventListener(token);
    EXPECT_FALSE(runtime->quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window->PumpEvents();
    EXPECT_TRUE(runtime->quitRequested());
    EXPECT_EQ(seen, 5) << "a removed listener hears nothing more";
}

TEST_F(WindowBehaviourTest, F11TogglesFullscreen) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    key.key.windowID = SDL_GetWindowID(window->sdlWindow());
    // The key press waits in the queue until PumpEvents, which is where the toggle happens.
    SDL_PushEvent(&key);
    window->PumpEvents();
    EXPECT_TRUE(window->fullscreen());
    EXPECT_TRUE(Screen::fullScreen());
    // A direct call has to undo what the key did, and Screen must report the change both times.
    window->ToggleFullscreen();
    EXPECT_FALSE(window->fullscreen());
    EXPECT_FALSE(Screen::fullScreen());
}

TEST(OffscreenScreenshot, AHeadlessRunOpensAnOffscreenContextForTheRequestedFrame) {
    // Declared before the runtime, so the folder is deleted after the runtime has been destroyed.
    TestSupport::TempDir dir;
    Runtime runtime;
    Screen::SetResolution(200, 100);
    GameObject* eye = GameObject::Create("Camera");
    eye->transform()->SetPosition({0, 0, -5});
    Camera* cam = eye->AddComponent<Camera>();
    cam->backgroundColor = kSky;
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({1, 0.5f, 0});
    box->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(PrimitiveType::Box);
    MeshRenderer* r = box->AddComponent<MeshRenderer>();
    r->material.color = Color::yellow();
    // Unlit, so the box shows its plain yellow and can be compared without a light in the scene.
    r->material.lit = false;

    RenderSystem* rs = RenderSystem::Current();
    const std::string path = (dir.path() / "headless.png").string();
    rs->RequestScreenshot(path, 3);
    runtime.RunFrames(2);
    EXPECT_FALSE(rs->hasContext()) << "headless frames before the screenshot draw nothing";
    // This is the requested third frame: the offscreen context has to open, draw and write the
    // picture within it.
    runtime.RunFrames(1);
    ASSERT_EQ(rs->screenshotStatus(), RenderSystem::ScreenshotStatus::Written);
    PixelBuffer shot;
    ASSERT_TRUE(PixelBuffer::ReadPng(path, shot));
    EXPECT_EQ(shot.width, 200);
    EXPECT_EQ(shot.height, 100);
    EXPECT_TRUE(SameColor(At(shot, cam->WorldToScreenPoint({1, 0.5f, 0})), Color::yellow()));
    EXPECT_TRUE(SameColor(shot.GetPixel(2, 2), kSky));
    // The screen size is global and no fixture restores it here, so the defaults are put back for
    // later tests.
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
