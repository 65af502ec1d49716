#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Props {

// Hands a pooled effect back 4 s of real time after each time it is switched on (so an effect shown during
// a pause still goes): switching its object off returns it to its pool.
class ReturnToPool : public Engine::Behaviour {
public:
    static constexpr float kReturnDelay = 4.0f;

    const char* TypeName() const override { return "ReturnToPool"; }
    static void Reflect(Engine::Reflector<ReturnToPool>&) {}

    void OnEnable() override;

private:
    Engine::Routine ReturnRoutine();
};

}  // namespace Keltra::Props
