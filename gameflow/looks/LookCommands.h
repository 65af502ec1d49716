#pragma once
#include <string>
#include <vector>

namespace Keltra::Looks {

// Console commands of the procedural look (development builds):
//
//     pose.info NAME    the first active object so named with a jointed figure (on it or below it):
//                       "NAME state=S speed=V lthigh=A rthigh=B larm=C rarm=D", the thigh and upper-arm
//                       pitches in degrees as the bones stand (0 hanging down, positive forward)
class LookCommands {
public:
    using Args = std::vector<std::string>;
    static void Init();
    static void OnPoseInfo(const Args& args);
};

}  // namespace Keltra::Looks
