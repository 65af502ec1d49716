#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "gameflow/debug/DebugLabel.h"

namespace Keltra::Debugging {

// On-screen readout of the device attitude as Euler angles, toggled by the event "DebugGyro" (scene data may
// raise it; no code does).
class GyroDebug : public Engine::Behaviour {
public:
    static constexpr const char* kObjectName = "Gyro Debug";
    static constexpr const char* kToggleEvent = "DebugGyro";

    static inline std::string gyroInfoString;
    static inline Engine::Handle<Engine::GameObject> debugObject;

    // Run once when the game loads: listens to "DebugGyro".
    static void Init();
    // Shows the overlay when hidden, hides it when shown.
    static void Toggle();
    // "Gyro: (x, y, z)" of the current attitude, each angle in [0, 360).
    static std::string Text();

    const char* TypeName() const override { return "GyroDebug"; }
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<DebugLabel> label_;
};

}  // namespace Keltra::Debugging
