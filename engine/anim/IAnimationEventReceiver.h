#pragma once
#include <string>

namespace Engine {

// Implemented by components that react to animation events. The animator offers every event to each receiver
// on its own object and on the objects above it, nearest first; a receiver returns true when it knows the
// name.
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual bool OnAnimationEvent(const std::string& function) = 0;
};

}  // namespace Engine
