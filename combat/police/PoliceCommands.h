#pragma once
#include <string>
#include <vector>

namespace Keltra::Police {

class PoliceManager;

// Development console (development builds), on the first live police manager:
//
//     police.info      "level=L stars=S counting=yes|no decaying=yes|no units=N", then one line per unit:
//                      "unit=NAME distance=D target=OBJECT state=STATE" (distance from the player character,
//                      target "(none)" when the unit chases nothing)
//     value police.stars | police.level | police.units
class PoliceCommands {
public:
    static void Register();
    // The lines of police.info for `manager`.
    static std::vector<std::string> Info(const PoliceManager& manager);

private:
    static void OnInfo(const std::vector<std::string>& args);
};

}  // namespace Keltra::Police
