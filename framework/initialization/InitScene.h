#pragma once
#include "engine/core/Component.h"

namespace Keltra::Initialization {

// The initialization scene's component: runs start-up and, once it has completed, loads the next build index.
class InitScene : public Engine::Behaviour {
public:
    const char* TypeName() const override { return "InitScene"; }
    void Start() override;

private:
    void OnInitComplete();
};

}  // namespace Keltra::Initialization
