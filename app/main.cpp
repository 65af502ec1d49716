/*
 * Runs the game as a command-line program. ParseArgs turns the arguments into Options, and main
 * builds the runtime from them, opens a window if it can, installs scripted commands, boots
 * GameSetup and ticks until a quit request or the frame limit. Headless runs tick on the stepped
 * clock as fast as they can, while the others measure real time and sleep to hold the frame rate.
 * Order matters at both ends: the runtime must exist before the systems and Boot use it, and the
 * window is detached from the renderer and overlay before it is destroyed.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputManager.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/storage/Storage.h"
#include "engine/tasks/Tasks.h"
#include "framework/logs/CommandScriptRunner.h"
#include "framework/logs/ConsoleOverlay.h"
#include "framework/logs/ScriptingCommands.h"

namespace {

const char* kUsage =
    "Usage: tolvaran [options]\n"
    "  --headless          run without a window, audio device or wall clock (a stepped clock)\n"
    "  --frames N          stop after N frames\n"
    "  --dt S              headless frame delta in seconds (default 0.016667)\n"
    "  --seed K            seed of the random generator (default 0)\n"
    "  --data-dir DIR      folder for saved progress and settings\n"
    "  --exec \"CMD; CMD\"   run console commands after the first frame\n"
    "  --script FILE       run console commands from FILE: lines 'FRAME COMMAND...' or\n"
    "                      'after EVENT [+N] COMMAND...' ('#' starts a comment)\n"
    "  --trace-events      print every raised event name\n"
    "  --consent ask|pass  ask: the consent window until the player agrees (windowed default); pass: go on\n"
    "                      at once, storing nothing (headless default); development builds only\n"
    "  --screenshot FILE   write the frame given by --at-frame (default 1) to a PNG file and go on\n"
    "  --at-frame N        the frame of --screenshot (1 is the first frame)\n"
    "  --help              show this text\n";

struct Options {
    bool headless = false;
    // Empty means no limit, which differs from 0: --frames 0 boots the game and runs no tick.
    std::optional<long> frames;
    double dt = 1.0 / 60.0;
    unsigned long long seed = 0;
    std::string dataDir;
    std::vector<std::string> exec;
    std::vector<std::string> scripts;
    bool traceEvents = false;
    // Stays empty when the flag is absent, so that AskForConsent can pick the default.
    std::optional<bool> askForConsent;
    std::string screenshot;
    long atFrame = 1;
    // atFrame already defaults to 1, so its value alone cannot show whether the flag was given.
    bool atFrameGiven = false;
};

// Exit code 2 marks a usage error, apart from the 1 that main returns for errors while running.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "tolvaran: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Accepts text only if all of it is a number no smaller than min. Text with no number or one too
// large makes the std functions throw, and every such case ends in Fail, which never returns, so
// the catch needs no return value.
template <class T>
T ParseNumber(const std::string& flag, const std::string& text, T min) {
    try {
        size_t used = 0;
        T value;
        if constexpr (std::is_floating_point_v<T>)
            value = static_cast<T>(std::stod(text, &used));
        else
            value = static_cast<T>(std::stoll(text, &used));
        // used is the count of characters read: for "10x" it is 2 while the size is 3, so trailing
        // text is refused.
        if (used != text.size() || value < min) throw std::invalid_argument(text);
        return value;
    } catch (const std::exception&) {
        Fail("bad value for " + flag + ": '" + text + "'");
    }
}

// A repeated option overwrites its earlier value, except --exec and --script, which collect theirs
// in order.
Options ParseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value, so the loop does not read it as an option. The value is taken as
        // it stands: "--data-dir --headless" names a folder called "--headless".
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--headless")
            o.headless = true;
        else if (a == "--frames")
            o.frames = ParseNumber<long>(a, next(), 0);
        else if (a == "--dt") {
            o.dt = ParseNumber<double>(a, next(), 0.0);
            // ParseNumber's minimum is inclusive and lets 0 through, so zero is refused here.
            if (o.dt <= 0.0 || o.dt > 1.0) Fail("--dt must be above 0 and at most 1 second");
        } else if (a == "--seed")
            o.seed = ParseNumber<unsigned long long>(a, next(), 0ULL);
        else if (a == "--data-dir") {
            o.dataDir = next();
            if (o.dataDir.empty()) Fail("--data-dir needs a folder");
        } else if (a == "--exec")
            o.exec.push_back(next());
        else if (a == "--script")
            o.scripts.push_back(next());
        else if (a == "--trace-events")
            o.traceEvents = true;
        else if (a == "--consent") {
            const std::string mode = next();
            if (mode != "ask" && mode != "pass") Fail("--consent takes ask or pass, not '" + mode + "'");
            o.askForConsent = mode == "ask";
        } else if (a == "--screenshot") {
            o.screenshot = next();
            if (o.screenshot.empty()) Fail("--screenshot needs a file name");
        } else if (a == "--at-frame") {
            o.atFrame = ParseNumber<long>(a, next(), 1);
            o.atFrameGiven = true;
        } else
            Fail("unknown option '" + a + "'");
    }
    // Checks between options wait until all are read, so their order on the command line does not
    // matter.
    if (o.atFrameGiven && o.screenshot.empty()) Fail("--at-frame goes with --screenshot");
    // Frames count from 1, so --frames 10 allows --at-frame 10 but not 11. With --frames 0 even
    // the default frame 1 is too late.
    if (!o.screenshot.empty() && o.frames && *o.frames < o.atFrame)
        Fail("--at-frame " + std::to_string(o.atFrame) + " is after the last frame");
    return o;
}

// Console commands of --exec and --script, and --trace-events: development builds only.
void InstallScripting(const Options& o) {
#ifndef TOLVARAN_RELEASE
    if (o.traceEvents) Keltra::Commands::ScriptingCommands::TraceEvents();
    if (o.exec.empty() && o.scripts.empty()) return;
    // Needs a current runtime, so main calls this after constructing it. The --exec commands are
    // added before the script files, whatever their order on the command line.
    auto& runner = Engine::Runtime::Current()->GetOrAddSystem<Keltra::Commands::CommandScriptRunner>();
    for (const std::string& e : o.exec) runner.AddExec(e);
    for (const std::string& path : o.scripts) {
        std::string error;
        // A script that cannot be added ends the program here, before Boot has started the game.
        if (!runner.AddScriptFile(path, error)) Fail("--script " + path + ": " + error);
    }
#else
    if (o.traceEvents || !o.exec.empty() || !o.scripts.empty())
        std::puts("Console commands and event tracing are not part of release builds: ignored.");
#endif
}

// Release builds always ask; development runs choose, headless ones passing by unless told to ask.
bool AskForConsent(const Options& o) {
#ifndef TOLVARAN_RELEASE
    // main may have turned headless on for lack of a display, and such a run also passes unless
    // --consent ask was given.
    return o.askForConsent.value_or(!o.headless);
#else
    // Tests whether the flag was given, not its value, so --consent pass prints this too.
    if (o.askForConsent) std::puts("--consent is not part of release builds: ignored.");
    return true;
#endif
}

// However the run ends (quit, the last of --frames, the window closed, an exception), pending saves are
// written and the workers joined before static destruction takes the savers' state away from a running save.
struct FinishSaves {
    FinishSaves() = default;
    FinishSaves(const FinishSaves&) = delete;
    FinishSaves& operator=(const FinishSaves&) = delete;
    ~FinishSaves() {
        // An exception leaving a destructor would terminate the program, so a failed save is
        // reported and Shutdown still runs.
        try {
            Engine::Storage::FlushAll();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tolvaran: saving at exit failed: %s\n", e.what());
        }
        Engine::Tasks::Shutdown();
    }
};

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char** argv) {
    Options opts = ParseArgs(argc, argv);
    if (!opts.headless && !HasDisplay()) {
        std::puts("No display found: running headless.");
        opts.headless = true;
    }
    // Declared outside the try block, so it is destroyed after the runtime, both on a normal
    // return and after the catch below.
    FinishSaves finishSaves;
    try {
        Engine::RuntimeOptions ro;
        ro.headless = opts.headless;
        ro.frameDelta = opts.dt;
        ro.seed = opts.seed;
        ro.steppedClock = opts.headless;
        Engine::Runtime runtime(ro);
        // Made at boot so no hook ever creates the renderer halfway through a frame.
        auto& renderer = runtime.GetOrAddSystem<Engine::RenderSystem>();
        std::unique_ptr<Engine::Window> window;
        // 0 means no listener was added, which the cleanup after the loop checks.
        int inputListener = 0;
        if (!opts.headless) {
            try {
                Engine::WindowOptions wo;
                wo.title = "Tolvaran";
                window = std::make_unique<Engine::Window>(wo);
                renderer.AttachWindow(*window);
                auto& input = Engine::InputManager::Current();
                input.OpenSdlDevices();
                input.SetScreenSize(window->width(), window->height());
                inputListener = Engine::Window::AddEventListener(
                    [](const SDL_Event& e) { Engine::InputManager::Current().HandleSdlEvent(e); });
                auto& overlay = runtime.GetOrAddSystem<Engine::DebugOverlay>();
                overlay.Attach(*window);
                Keltra::Commands::ConsoleOverlay::Install(overlay);
            } catch (const std::exception& e) {
                std::printf("No window could be opened (%s): running headless.\n", e.what());
                // opts.headless stays false, so the loop keeps real time and its pacing; the null
                // window only skips event pumping and presenting.
                window.reset();
            }
        }
        if (!opts.screenshot.empty())
            renderer.RequestScreenshot(opts.screenshot, static_cast<int>(opts.atFrame));
        InstallScripting(opts);
        Tolvaran::GameSetup setup({opts.headless, opts.dataDir, AskForConsent(opts)});
        setup.Boot();

        long frame = 0;
        // Taken after Boot, so loading time does not count towards the first delta.
        auto last = std::chrono::steady_clock::now();
        while (!runtime.quitRequested() && (!opts.frames || frame < *opts.frames)) {
            if (opts.headless) {
                runtime.Tick();
            } else {
                auto now = std::chrono::steady_clock::now();
                // Measured from the start of one frame to the start of the next, so it includes
                // the sleep.
                double delta = std::chrono::duration<double>(now - last).count();
                last = now;
                if (window) window->PumpEvents();
                runtime.Tick(delta);
                if (window) window->Present();
                int fps = Engine::Application::targetFrameRate();
                // With no positive target rate, 60 is used, a budget of about 16.7 ms. A frame
                // that took 10 ms sleeps about 6.7 ms; one over budget does not sleep.
                double budget = 1.0 / (fps > 0 ? fps : 60);
                auto spent = std::chrono::steady_clock::now() - now;
                auto wait = std::chrono::duration<double>(budget) - spent;
                if (wait.count() > 0) std::this_thread::sleep_for(wait);
            }
            ++frame;
        }
        Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
        std::printf("Frames: %ld\nScene: %s\n", frame, scene ? scene->name.c_str() : "(none)");
        std::fflush(stdout);
        int code = runtime.exitCode();
        // Catches runs that quit before the requested frame. The game's own non-zero exit code is
        // kept.
        if (!opts.screenshot.empty() &&
            renderer.screenshotStatus() != Engine::RenderSystem::ScreenshotStatus::Written) {
            std::fprintf(stderr, "tolvaran: the screenshot %s was not written\n", opts.screenshot.c_str());
            if (code == 0) code = 1;
        }
        if (inputListener) Engine::Window::RemoveEventListener(inputListener);
        // The renderer and overlay belong to the runtime, which outlives the window because window
        // is declared later and destroyed first. They must let go of it here.
        if (window) {
            Keltra::Commands::ConsoleOverlay::Uninstall();
            if (auto* overlay = Engine::DebugOverlay::Find()) overlay->Detach();
            renderer.DetachWindow();
        }
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tolvaran: uncaught error: %s\n", e.what());
        return 1;
    }
}
