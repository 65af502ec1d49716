#pragma once

namespace Keltra::Pickups {

// Something the player picks up by touching it.
class ICollectable {
public:
    virtual ~ICollectable() = default;
    // Hands the pickup's contents to the player.
    virtual void Collect() = 0;
};

}  // namespace Keltra::Pickups
