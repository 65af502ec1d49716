/*
 * Finds a figure by its object's name and logs its pose as one line, for reading a figure's limbs
 * while the program runs. Init has to run once so that the console knows the command; after that
 * OnPoseInfo does the whole job per call and keeps no state.
 */
#include "gameflow/looks/LookCommands.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "gameflow/looks/HumanFigure.h"

namespace Keltra::Looks {

namespace {
const Logs::Log& LookLog() {
    static const Logs::Log log("Looks");
    return log;
}
}  // namespace

void LookCommands::Init() {
    Commands::CommandConsole::RegisterCommand("pose.info", &OnPoseInfo, "pose.info NAME");
}

void LookCommands::OnPoseInfo(const Args& args) {
    if (args.size() != 1) return LookLog().Warning("usage: pose.info NAME", "pose.info");
    HumanFigure* figure = nullptr;
    Engine::World::Current().ForEachObject([&](Engine::GameObject* g) {
        // The walk cannot be stopped early, so once a figure is found the remaining calls return
        // at once. A namesake without a figure leaves the pointer null, and a later object of that
        // name can still answer.
        if (figure || g->name != args[0] || !g->activeInHierarchy() || g->IsDestroyPending()) return;
        figure = g->GetComponentInChildren<HumanFigure>();
    });
    if (!figure) return LookLog().Warning("no active figure '" + args[0] + "'", "pose.info");
    char line[160];
    std::snprintf(line, sizeof line, " state=%s speed=%.2f lthigh=%.1f rthigh=%.1f larm=%.1f rarm=%.1f",
                  PoseStateName(figure->state()), figure->speed(), figure->MeasuredPitch("LeftHip"),
                  figure->MeasuredPitch("RightHip"), figure->MeasuredPitch("LeftShoulder"),
                  figure->MeasuredPitch("RightShoulder"));
    LookLog().Info(args[0] + line);
}

}  // namespace Keltra::Looks
