#pragma once
#include <string>
#include <vector>

namespace Keltra::Navigation {

// Console access to the waypoint networks (development builds):
//
//     value nav.placed                        placed waypoints per network: "NAME=N ..." sorted by name
//     nav.point NETWORK INDEX                 validity, position, radius and placed state of one waypoint
//     path.find NETWORK X1 Y1 Z1 X2 Y2 Z2     search the network; prints "path ok N: i1 i2 ..." or
//                                             "path failed" when the search calls back
class NavigationCommands {
public:
    using Args = std::vector<std::string>;

    static void Init();

    static std::string PlacedValue();
    static void OnNavPoint(const Args& args);
    static void OnPathFind(const Args& args);
};

}  // namespace Keltra::Navigation
