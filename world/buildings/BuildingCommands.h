#pragma once

namespace Keltra::Buildings {

// Development console (development builds):
//
//     value garages    every vehicle storage: "ID door=ANGLE STATE parked=BOOL name=NAME vehicle=x,y,z|none",
//                      joined by "; "
class BuildingCommands {
public:
    static void Init();
};

}  // namespace Keltra::Buildings
