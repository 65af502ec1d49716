/*
 * Drives the command console with synthetic SDL input, in builds where TOLVARAN_RELEASE is not
 * defined. The fixture opens a small window, attaches the render system and the debug overlay to
 * it and installs the console on that overlay. Key() and Text() put events into SDL's queue, and
 * Frame() pumps the window and ticks the runtime, so a test pushes its input first and calls
 * Frame() before checking the effect.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/ConsoleOverlay.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;
using Keltra::Commands::CommandConsole;
using Keltra::Commands::ConsoleOverlay;

#ifndef TOLVARAN_RELEASE
namespace {

class ConsoleOverlayTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        WindowOptions o;
        o.width = 640;
        o.height = 360;
        o.vsync = false;
        window = std::make_unique<Window>(o);
        RenderSystem::Current()->AttachWindow(*window);
        auto& overlay = runtime->GetOrAddSystem<DebugOverlay>();
        overlay.Attach(*window);
        ConsoleOverlay::Install(overlay);
        CommandConsole::Init();
    }
    // Closes the console if a test left it open, then detaches overlay and renderer. The window
    // goes last, because both were attached to it by reference and the runtime is still being
    // taken down until then.
    void TearDown() override {
        if (CommandConsole::IsShown()) CommandConsole::Close();
        ConsoleOverlay::Uninstall();
        DebugOverlay::Find()->Detach();
        RenderSystem::Current()->DetachWindow();
        RuntimeTest::TearDown();
        window.reset();
    }
    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        // The key symbol is derived from the scancode through SDL's current layout, so the event
        // carries both, as a real one does.
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.windowID = SDL_GetWindowID(window->sdlWindow());
        SDL_PushEvent(&e);
    }
    void Text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event is zeroed and at most size - 1 bytes are copied, so the text stays terminated
        // even when it is cut.
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        e.text.windowID = SDL_GetWindowID(window->sdlWindow());
        SDL_PushEvent(&e);
    }
    void Frame() {
        window->PumpEvents();
        runtime->Tick();
    }
    std::unique_ptr<Window> window;
};

}  // namespace

TEST_F(ConsoleOverlayTest, BackquoteOpensTheConsoleWhichTakesTheKeyboardAndRunsTypedCommands) {
    int tilde = 0;
    struct Counter {
        int* n;
        void On() { ++*n; }
    } counter{&tilde};
    Keltra::Events::EventSystem::RegisterEventListener("TildePressed",
                                                       Keltra::Events::Listener::Of(&counter, &Counter::On));
    Frame();
    Key(SDL_SCANCODE_GRAVE, true);
    // A real press also delivers its character as text. It arrives in the same frame as the key
    // that opens the console, and the command typed later must still be recognised.
    Text("`");
    Key(SDL_SCANCODE_GRAVE, false);
    Frame();
    EXPECT_EQ(tilde, 1);
    ASSERT_TRUE(CommandConsole::IsShown());

    // Typing W must not walk anyone while the console has the keyboard.
    auto* forward = InputManager::Current().FindAction("move");
    ASSERT_NE(forward, nullptr);
    Frame();
    std::string heard;
    // The command writes to a local by reference, so it is unregistered before the test returns.
    CommandConsole::RegisterCommand(
        "test.say", [&heard](const std::vector<std::string>& args) { heard = args.empty() ? "" : args[0]; });
    Key(SDL_SCANCODE_W, true);
    Text("test.say overlay-says-hi");
    Key(SDL_SCANCODE_W, false);
    Frame();
    EXPECT_FALSE(forward->IsInProgress());
    Key(SDL_SCANCODE_RETURN, true);
    Frame();
    Key(SDL_SCANCODE_RETURN, false);
    Frame();
    EXPECT_EQ(heard, "overlay-says-hi");
    CommandConsole::UnRegisterCommand("test.say");

    // The key was released earlier, so this counts as a new press, and it closes the console.
    Key(SDL_SCANCODE_GRAVE, true);
    Frame();
    EXPECT_FALSE(CommandConsole::IsShown());
    Keltra::Events::EventSystem::UnRegisterEventListener(
        "TildePressed", Keltra::Events::Listener::Of(&counter, &Counter::On));
}
#endif
