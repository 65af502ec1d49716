#pragma once

namespace Keltra::Initialization {

// The order of a static start-up hook: lower orders run first. In this code base a hook is a row of the
// start-up table (see InitializationManager), which pairs the hook with its attribute.
struct InitializeAttribute {
    constexpr explicit InitializeAttribute(int order) : order(order) {}
    int order;
};

}  // namespace Keltra::Initialization
