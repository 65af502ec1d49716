/*
 * Parses console arguments for the waypoint networks and writes the answers to the log. Init binds
 * the handlers by name. Bad arguments give a usage warning and nothing else happens. The point and
 * count queries answer at once, while a path search hands its result to a callback that logs it
 * later.
 */
#include "world/navigation/NavigationCommands.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "world/navigation/NavigationManager.h"
#include "world/navigation/NavigationPathfindingPointProvider.h"
#include "world/navigation/PathfindingManager.h"

namespace Keltra::Navigation {

namespace {

const Logs::Log commandsLog("Navigation");

// The whole text must be one decimal number: 12x leaves characters over, -1 is no unsigned value
// and 4294967296 overflows, so all three are refused.
bool ParseIndex(const std::string& text, uint32_t& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseFloat(const std::string& text, float& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string Format(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Format(const Engine::Vector3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

}  // namespace

void NavigationCommands::Init() {
    using Commands::CommandConsole;
    CommandConsole::RegisterValue("nav.placed", &PlacedValue);
    CommandConsole::RegisterCommand("nav.point", &OnNavPoint, "nav.point NETWORK INDEX");
    CommandConsole::RegisterCommand("path.find", &OnPathFind, "path.find NETWORK X1 Y1 Z1 X2 Y2 Z2");
}

std::string NavigationCommands::PlacedValue() {
    std::string text;
    // Yields text such as Roads=12 Walks=3, or an empty text when there is no manager or no
    // network.
    for (const std::string& network : NavigationManager::GetNetworkNames()) {
        if (!text.empty()) text += ' ';
        text += network + "=" + std::to_string(NavigationManager::GetPlacedNavPointCount(network));
    }
    return text;
}

void NavigationCommands::OnNavPoint(const Args& args) {
    uint32_t index = 0;
    if (args.size() != 2 || !ParseIndex(args[1], index)) {
        commandsLog.Warning("usage: nav.point NETWORK INDEX", "nav.point");
        return;
    }
    const std::string& network = args[0];
    // An unknown waypoint is still reported, as valid=false position=(-1, -10000, -1) radius=0
    // placed=false, because each query has its own answer for that case.
    const bool valid = NavigationManager::IsValidNavPointIndex(network, index);
    commandsLog.Info(
        "nav.point " + network + " " + args[1] + ": valid=" + (valid ? "true" : "false") +
            " position=" + Format(NavigationManager::GetNavPointPositionByIndex(network, index)) +
            " radius=" + Format(NavigationManager::GetNavPointRadiusByIndex(network, index)) +
            " placed=" + (NavigationManager::IsNavPointLoadedByIndex(network, index) ? "true" : "false"),
        "nav.point");
}

void NavigationCommands::OnPathFind(const Args& args) {
    float v[6] = {};
    bool parsed = args.size() == 7;
    // The count check comes first, so args[i + 1] stays in range, and the loop stops at the first
    // number that fails to parse.
    for (int i = 0; parsed && i < 6; ++i) parsed = ParseFloat(args[i + 1], v[i]);
    if (!parsed) {
        commandsLog.Warning("usage: path.find NETWORK X1 Y1 Z1 X2 Y2 Z2", "path.find");
        return;
    }
    // The network is copied here, before the search starts; an unknown name gives a provider
    // without points, and the search then reports failure.
    auto provider = std::make_shared<Pathfinding::NavigationPathfindingPointProvider>(args[0]);
    Pathfinding::PathfindingManager::FindPath(
        {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, provider,
        [](bool success, const Pathfinding::PathfindingManager::Path& path) {
            if (!success) {
                commandsLog.Info("path failed", "path.find");
                return;
            }
            std::string text = "path ok " + std::to_string(path.size()) + ":";
            // The path leaves out the point nearest the start, so the printed count is the number
            // of steps.
            for (const auto* point : path) text += " " + std::to_string(point->GetIndex());
            commandsLog.Info(text, "path.find");
        });
}

}  // namespace Keltra::Navigation
