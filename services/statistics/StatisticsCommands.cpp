/*
 * Adds console commands that print the statistics and raise game events by hand. The raise command
 * sends its event through EventSystem, so whatever listens to that event reacts as it does in
 * play. It picks the event by the first word and builds the argument object from the others;
 * nothing is kept between calls.
 */
#include "services/statistics/StatisticsCommands.h"

#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "framework/contracts/IMissionInfo.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "services/statistics/StatisticsManager.h"

namespace Keltra::Statistics {

namespace {

using Args = std::vector<std::string>;
using Events::EventArgs;
using Events::EventSystem;

const Logs::Log log("Statistics");

// Stands in for a mission until the missions land.
class StandInMission : public Missions::IMissionInfo {
public:
    explicit StandInMission(std::string type) : type_(std::move(type)) {}
    std::string MissionType() const override { return type_; }

private:
    std::string type_;
};

void Info(const Args&) {
    for (const std::string& line : StatisticsManager::Describe()) log.Info(line);
}

void Raise(const Args& args) {
    // With no words at all the name stays empty, so args[0] is not read from an empty list.
    const std::string what = args.empty() ? "" : args[0];
    // The count includes the event name: HumanKilled needs a unit type and an instigator, three
    // words in all. A known name with the wrong count ends at the usage line.
    if (what == GameEvent::HumanKilled && args.size() == 3) {
        // The command takes no position, so a default Vector3 fills that place.
        EventSystem::CallEvent(GameEvent::HumanKilled,
                               UnitKilledEventArgs(args[1], args[2], Engine::Vector3()));
    } else if (what == OtherGameEvents::MissionCompleted && args.size() == 2) {
        // The mission lives on the stack and the event carries only its address, so a listener
        // must not use the pointer after this branch ends.
        StandInMission mission(args[1]);
        EventSystem::CallEvent(OtherGameEvents::MissionCompleted,
                               EventArgs<Missions::IMissionInfo*>(&mission));
    } else if (what == GameEvent::MenuButtonClicked && args.size() == 2) {
        EventSystem::CallEvent(GameEvent::MenuButtonClicked, ButtonNameEventArgs(args[1]));
    } else {
        log.Warning(
            "usage: stats.raise HumanKilled UNITTYPE INSTIGATOR | MissionCompleted TYPE | "
            "MenuButtonClicked BUTTON",
            "stats.raise");
    }
}

}  // namespace

void StatisticsCommands::Register() {
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("stats.info", &Info, "stats.info");
    CommandConsole::RegisterCommand("stats.raise", &Raise,
                                    "stats.raise HumanKilled UNITTYPE INSTIGATOR | MissionCompleted TYPE | "
                                    "MenuButtonClicked BUTTON");
}

}  // namespace Keltra::Statistics
