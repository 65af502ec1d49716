#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

// A marker that vehicle tuning scenes carry; it does nothing in play.
class VehicleTweakingManager : public Engine::Behaviour {
public:
    static void Reflect(Engine::Reflector<VehicleTweakingManager>&) {}
    const char* TypeName() const override { return "VehicleTweakingManager"; }
};
