#pragma once

#include <memory>

#include "engine/tasks/CancellationToken.h"

namespace Engine {

// Owns one cancellation: Cancel wakes every clock wait that holds one of its tokens and runs the
// registered callbacks once, in registration order.
class CancellationSource {
public:
    CancellationSource();

    // Idempotent. If callbacks throw, all of them still run and the first exception is rethrown.
    void Cancel();
    bool IsCancellationRequested() const;
    CancellationToken Token() const;

private:
    std::shared_ptr<Detail::CancellationState> state;
};

}  // namespace Engine
