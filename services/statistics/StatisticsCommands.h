#pragma once

namespace Keltra::Statistics {

// Console commands of the statistics (development builds; the console registers nothing in release).
//
//     stats.info                                     "stat NAME = VALUE" per statistic: flags, counters,
//     floats stats.raise HumanKilled UNITTYPE INSTIGATOR    raise the events the statistics count, with their
//     records stats.raise MissionCompleted TYPE              (a stand-in mission of that type) stats.raise
//     MenuButtonClicked BUTTON
class StatisticsCommands {
public:
    static void Register();
};

}  // namespace Keltra::Statistics
