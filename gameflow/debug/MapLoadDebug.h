#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Keltra::Debugging {

// The map-loading debug overlay: a scene object ("Touch Debug") toggled by the console command
// "debug.mapload". It draws nothing of its own; it marks that map-load debugging is on.
class MapLoadDebug : public Engine::Behaviour {
public:
    static constexpr const char* kObjectName = "Touch Debug";
    static constexpr const char* kCommand = "debug.mapload";

    static inline Engine::Handle<Engine::GameObject> debugObject;

    // Start-up hook: registers the toggle command.
    static void Init();
    // Console handler: shows the overlay when hidden, hides it when shown.
    static void OnDebugMapLoad();

    const char* TypeName() const override { return "MapLoadDebug"; }
};

}  // namespace Keltra::Debugging
