#pragma once
#include <string>
#include <vector>

namespace Keltra::Pickups {

// Development console (development builds):
//
//     drop.kill [INSTIGATOR] [X Y Z]   raise "HumanKilled" for a "Pedestrian" killed by INSTIGATOR (default
//                                      "Player") at X Y Z (default the player character's position)
//     value pickups                    pickups lying in the world
class PickupCommands {
public:
    using Args = std::vector<std::string>;

    static void Init();
    static void OnDropKill(const Args& args);
};

}  // namespace Keltra::Pickups
