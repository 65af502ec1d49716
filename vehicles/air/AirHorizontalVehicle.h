#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Vehicles {

// Held for a fixed-wing aircraft: no fields and no behaviour yet, so content may already name it.
class AirHorizontalVehicle : public Engine::Behaviour {
public:
    const char* TypeName() const override { return "AirHorizontalVehicle"; }
    static void Reflect(Engine::Reflector<AirHorizontalVehicle>&) {}
};

}  // namespace Keltra::Vehicles
