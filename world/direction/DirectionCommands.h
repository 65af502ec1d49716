#pragma once
#include <string>
#include <vector>

namespace Keltra::Direction {

// Console access to route guidance (development builds):
//
//     route.target X Y Z    raises "DirectionSetTarget" with that position
//     route.clear           raises "DirectionClearTarget"
//     value route.path      the point count, then the points "x,y,z" separated by spaces
//     value route.arrow     "none", or the name of the object the live arrow hangs on
class DirectionCommands {
public:
    using Args = std::vector<std::string>;

    static void Init();

    static void OnTarget(const Args& args);
    static void OnClear(const Args& args);
    static std::string PathValue();
    static std::string ArrowValue();
};

}  // namespace Keltra::Direction
