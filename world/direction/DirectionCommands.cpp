/*
 * Lets a developer drive and inspect route guidance from the console. The two commands change
 * nothing here themselves: they raise the same events DirectionManager listens for. The two values
 * read the manager's static queries at the moment they are asked.
 */
#include "world/direction/DirectionCommands.h"

#include <charconv>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "world/direction/DirectionArrow.h"
#include "world/direction/DirectionManager.h"

namespace Keltra::Direction {

namespace {

const Logs::Log commandsLog("Direction");

// The whole text must be one number: "12.5" passes, while "12.5m" stops at the "m", short of the
// end, and is refused. Empty text is refused too, as are a leading space or plus sign, which
// from_chars does not accept.
bool ParseFloat(const std::string& text, float& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

void DirectionCommands::Init() {
#ifndef TOLVARAN_RELEASE
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("route.target", &OnTarget, "route.target X Y Z");
    CommandConsole::RegisterCommand("route.clear", &OnClear, "route.clear");
    CommandConsole::RegisterValue("route.path", &PathValue);
    CommandConsole::RegisterValue("route.arrow", &ArrowValue);
#endif
}

void DirectionCommands::OnTarget(const Args& args) {
    Engine::Vector3 target;
    // The count is tested first, so args[0] to args[2] are read only when they exist.
    if (args.size() != 3 || !ParseFloat(args[0], target.x) || !ParseFloat(args[1], target.y) ||
        !ParseFloat(args[2], target.z)) {
        commandsLog.Warning("usage: route.target X Y Z", "route.target");
        return;
    }
    Events::EventSystem::CallEvent(GameEvent::DirectionSetTarget, Events::EventArgs<Engine::Vector3>(target));
}

void DirectionCommands::OnClear(const Args&) {
    Events::EventSystem::CallEvent(GameEvent::DirectionClearTarget);
}

// Two points give for example "2 0.00,1.00,0.00 30.00,1.00,5.00"; an empty route gives "0".
std::string DirectionCommands::PathValue() {
    const std::vector<Engine::Vector3>& path = DirectionManager::GetCurrentTargetPath();
    std::string text = std::to_string(path.size());
    char point[96];
    for (const Engine::Vector3& p : path) {
        // snprintf cuts a text longer than the buffer instead of writing past it.
        std::snprintf(point, sizeof point, " %.2f,%.2f,%.2f", p.x, p.y, p.z);
        text += point;
    }
    return text;
}

std::string DirectionCommands::ArrowValue() {
    const DirectionArrow* arrow = DirectionManager::SpawnedArrow();
    if (!arrow) return "none";
    const Engine::Transform* parent = arrow->transform()->parent();
    return parent ? parent->gameObject()->name : "(root)";
}

}  // namespace Keltra::Direction
