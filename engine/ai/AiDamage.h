#pragma once
#include <cstdint>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine {

// One hit as the AI sees it: who sent it and how hard it was. The value drives hit reactions; only the
// killing value (the int32 maximum) ends the character, so a unit with its own health and armor above the
// AI decides when its body falls.
struct AiDamage {
    Handle<Transform> sender;
    int32_t damageValue = 0;

    static constexpr int32_t kKillingValue = std::numeric_limits<int32_t>::max();
    bool IsKilling() const { return damageValue == kKillingValue; }
};

}  // namespace Engine
