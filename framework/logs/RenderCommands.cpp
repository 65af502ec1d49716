/*
 * Adds two console commands that ask the renderer for a picture of a frame or for drawing figures
 * of one object. The handlers check their arguments, obtain a renderer that has a GL context and
 * then only place a request; the probe's figures arrive later through a callback. Screenshot first
 * passes its file name to ScreenshotPathProblem, where an empty string means accepted and other
 * text is the reason for refusal.
 */
#include "framework/logs/RenderCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "framework/logs/ScriptingCommands.h"

namespace Keltra::Commands {

namespace {

namespace fs = std::filesystem;

const Logs::Log& RenderLog() {
    static const Logs::Log log("Console");
    return log;
}

// The renderer when it can draw; otherwise says so for `command` and gives null.
Engine::RenderSystem* DrawingRenderer(const char* command) {
    Engine::RenderSystem* rs = Engine::RenderSystem::Find();
    if (rs && rs->hasContext()) return rs;
    RenderLog().Info(std::string(command) + ": no GL context in this run (headless), nothing done", command);
    return nullptr;
}

// Compares whole path components, so /game/content2/a.png is not inside /game/content, though it
// would be by plain text prefix. Only `folder` is resolved here; `path` must come in resolved
// already. A folder that cannot be resolved contains nothing.
bool Inside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(folder, ec);
    if (ec || root.empty()) return false;
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

void Screenshot(const std::vector<std::string>& args) {
    if (args.size() != 1) return RenderLog().Warning("usage: render.screenshot FILE", "render.screenshot");
    // Checked before the renderer is looked up, so a bad name is reported in a headless run too.
    const std::string problem = RenderCommands::ScreenshotPathProblem(args[0]);
    if (!problem.empty())
        return RenderLog().Warning("refused " + args[0] + ": " + problem, "render.screenshot");
    Engine::RenderSystem* rs = DrawingRenderer("render.screenshot");
    if (!rs) return;
    // This frame if it is still to be drawn, else the next one.
    rs->RequestScreenshot(args[0], Engine::Time::frameCount());
}

void Probe(const std::vector<std::string>& args) {
    if (args.size() != 1) return RenderLog().Warning("usage: render.probe NAME", "render.probe");
    Engine::RenderSystem* rs = DrawingRenderer("render.probe");
    if (!rs) return;
    // The callback runs after `args` may be gone, so it captures this copy by value.
    const std::string name = args[0];
    Engine::GameObject* root = ScriptingCommands::FindAnyNamed(name);
    if (!root) return RenderLog().Warning("no object named " + name, "render.probe");
    rs->RequestProbe(root, [name](const Engine::RenderSystem::ProbeResult& r) {
        RenderLog().Info(name + " renderers=" + std::to_string(r.renderers) +
                             " drawn=" + std::to_string(r.drawn) + " rect=" + std::to_string(r.x0) + "," +
                             std::to_string(r.y0) + "," + std::to_string(r.x1) + "," + std::to_string(r.y1),
                         "render.probe");
    });
}

}  // namespace

std::string RenderCommands::ScreenshotPathProblem(const std::string& path) {
    if (path.empty()) return "no file named";
    const fs::path p(path);
    std::string ext = p.extension().string();
    // The extension is lowered so that "SHOT.PNG" passes. The parameter is unsigned char because
    // std::tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // A file called just ".png" is refused as well: the filesystem library treats that as a stem
    // without an extension.
    if (ext != ".png" || p.stem().empty()) return "not a .png file name";
    std::error_code ec;
    // symlink_status looks at the link itself; status would follow it and report the target, and
    // the link test below would never match. A file that does not exist yet passes.
    const fs::file_status link = fs::symlink_status(p, ec);
    if (fs::exists(link)) {
        if (fs::is_symlink(link)) return "a link, not a plain file";
        if (!fs::is_regular_file(link)) return "not a plain file";
    }
    // A bare "shot.png" has no parent path, so the working directory is checked instead of an
    // empty path.
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) return "its folder does not exist";
    // The folder as it really is (links resolved), so no link leads a write into the content.
    const fs::path real = fs::canonical(folder, ec) / p.filename();
    // Tells whether canonical failed. It has to be tested before `real` is used, which would
    // otherwise hold only the file name.
    if (ec) return "its folder cannot be resolved";
    for (const fs::path& content : {fs::path(TOLVARAN_CONTENT_DIR), fs::path(TOLVARAN_BUILD_DIR) / "content"})
        if (Inside(real, content)) return "inside the game's content";
    return {};
}

void RenderCommands::Register() {
    CommandConsole::RegisterCommand("render.screenshot", &Screenshot, "render.screenshot FILE");
    CommandConsole::RegisterCommand("render.probe", &Probe, "render.probe NAME");
}

}  // namespace Keltra::Commands
