#pragma once
#include "engine/core/Component.h"

namespace Keltra::Initialization {

// The start scene's component: after 0.3 s of game time it loads the initialization scene (build index 1).
class LoadInit : public Engine::Behaviour {
public:
    const char* TypeName() const override { return "LoadInit"; }
    void Start() override;

private:
    Engine::Routine LoadInitScene();
};

}  // namespace Keltra::Initialization
