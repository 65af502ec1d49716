#pragma once
#include <functional>

#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"

namespace Keltra::Pedestrians {

// Walkers hide from shots fired near them, but the weapons live above the vehicles. The weapons fill this
// lookup from the "WeaponFired" payload to the weapon's world position; until they do, shots are ignored.
class WeaponPositionLookup {
public:
    // True with the position when the payload names a weapon it knows.
    using Lookup = std::function<bool(const Events::EventArgs<>* payload, Engine::Vector3& position)>;

    static void Set(Lookup lookup);
    static bool Find(const Events::EventArgs<>* payload, Engine::Vector3& position);
    static void ResetForTesting();

private:
    static inline Lookup lookup_;
};

}  // namespace Keltra::Pedestrians
