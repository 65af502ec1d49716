#pragma once
// The three waypoint networks of the city, baked as the navigation manager's records.

#include <string>
#include <vector>

#include "CityCommon.h"

namespace CityGen {

struct Waypoint {
    Vec3 position;
    uint32_t index = 0;
    std::string networkId;
    double availableRadius = 0;
    std::vector<uint32_t> connectedPointsIndexes;
};

// "Roads" (one-way lanes, every crossing linked straight, left and right, U-turns at the edge),
// "Pedestrian" (two-way sidewalks with crossings at every junction) and "Roads.Player" (two-way
// centrelines), in that order.
std::vector<Waypoint> BuildNetworks(const Layout& layout);
Json WaypointJson(const Waypoint& w);

}  // namespace CityGen
