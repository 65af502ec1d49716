#pragma once
#include <string>

namespace Keltra::Commands {

// The renderer's development commands:
//   render.screenshot FILE   the next drawn frame to a PNG file
//   render.probe NAME        "NAME renderers=N drawn=P rect=X0,Y0,X1,Y1" after the next drawn frame, for the
//                            first object so named (see Engine::RenderSystem::ProbeResult)
// A run without a GL context (headless) says so in one line and does nothing.
class RenderCommands {
public:
    static void Register();
    // Why a screenshot may not be written to `path`, or empty when it may: the name must end in ".png", its
    // folder must exist, the file, if there, must be a plain file (no link, folder or device), and nothing is
    // written into the game's content folders.
    static std::string ScreenshotPathProblem(const std::string& path);
};

}  // namespace Keltra::Commands
