#pragma once
#include <string>

namespace Keltra::Missions {

// What other layers may ask of a mission. "MissionCompleted" carries EventArgs<IMissionInfo*>; the record
// lives only for the raise.
class IMissionInfo {
public:
    virtual ~IMissionInfo() = default;
    // "main", "airfield" or "arena".
    virtual std::string MissionType() const = 0;
};

}  // namespace Keltra::Missions
