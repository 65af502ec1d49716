/*
 * Turns the live state of a walker into one line of text and offers it on the console. A typed
 * name goes from OnPedInfo to Info, which finds the walker, and on to Describe, which builds the
 * line. With TOLVARAN_RELEASE defined, nothing is registered and the handler does nothing, while
 * Info and Describe can still be called.
 */
#include "vehicles/pedestrians/PedestrianCommands.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "vehicles/pedestrians/Pedestrian.h"

namespace Keltra::Pedestrians {

namespace {
const Logs::Log& log() {
    static const Logs::Log instance("PedestrianCommands");
    return instance;
}

// The animator's current state by name, among the states the walker's controller knows.
std::string AnimatorState(Pedestrian& walker) {
    Engine::Animator* animator = walker.animator.Get();
    if (!animator) return "none";
    // These must match the names Pedestrian passes to PlayState; a state added there shows up as
    // "other" until it is listed here.
    static const char* const kStates[] = {"Movement", "Hide",    "Death_0",
                                          "Death_1",  "Death_2", "Death_Explosion"};
    const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    for (const char* state : kStates)
        if (info.IsName(state)) return state;
    return "other";
}
}  // namespace

void PedestrianCommands::Register() {
#ifndef TOLVARAN_RELEASE
    Commands::CommandConsole::RegisterCommand("ped.info", &OnPedInfo, "ped.info NAME");
    // The count is taken when the lambda is called, not at registration.
    Commands::CommandConsole::RegisterValue("pedestrians.alive",
                                            [] { return std::to_string(Pedestrian::AliveCount()); });
#endif
}

std::string PedestrianCommands::Describe(Pedestrian& walker) {
    const Engine::Vector3 p = walker.transform()->position();
    return "ped " + walker.gameObject()->name + " position=" + std::to_string(p.x) + "," +
           std::to_string(p.y) + "," + std::to_string(p.z) + " state=" + walker.currentState +
           " anim=" + AnimatorState(walker) + " speed=" + std::to_string(walker.currentSpeed) +
           " physics=" + (walker.physicsEnabled ? "on" : "off") +
           " rate=" + std::to_string(walker.refreshRate) + " health=" + std::to_string(walker.health);
}

std::string PedestrianCommands::Info(const std::string& name) {
    Engine::GameObject* object = Engine::GameObject::Find(name);
    // An object that exists but carries no Pedestrian gives the same "not found" answer as a
    // missing one.
    Pedestrian* walker = object ? object->GetComponent<Pedestrian>() : nullptr;
    return walker ? Describe(*walker) : "ped " + name + " not found";
}

void PedestrianCommands::OnPedInfo(const std::vector<std::string>& args) {
#ifndef TOLVARAN_RELEASE
    // Guards the args[0] below, which would read past the end of an empty list.
    if (args.empty()) {
        log().Warning("usage: ped.info NAME", "ped.info");
        return;
    }
    log().Info(Info(args[0]));
#else
    (void)args;
#endif
}

}  // namespace Keltra::Pedestrians
