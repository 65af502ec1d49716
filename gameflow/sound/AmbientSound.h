#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Sound {

// Plays its effect at its object each time the object is switched on.
class AmbientSound : public Engine::Behaviour {
public:
    std::string ambientName;

    const char* TypeName() const override { return "AmbientSound"; }
    void OnEnable() override;

    static void Reflect(Engine::Reflector<AmbientSound>& r) {
        r.Field("ambientName", &AmbientSound::ambientName);
    }
};

}  // namespace Keltra::Sound
