/*
 * Puts the device attitude on screen through a game object that exists only while the readout is
 * shown. Toggle creates or destroys that object; enabling its component creates the label and
 * disabling it drops the label. The label calls Text whenever it draws, so nothing here needs a
 * per-frame update.
 */
#include "gameflow/debug/GyroDebug.h"

#include <cmath>

#include "engine/data/ComponentRegistry.h"
#include "engine/input/InputManager.h"
#include "framework/events/EventSystem.h"
#include "framework/events/Listener.h"

namespace Keltra::Debugging {

TOLVARAN_COMPONENT(GyroDebug, "GyroDebug");

namespace {
float WrapDegrees(float angle) {
    // fmod keeps the sign of its input, hence the shift below: -90 stays -90 and becomes 270,
    // while 725 becomes 5.
    float wrapped = std::fmod(angle, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // A hair below 360 (a tiny negative angle, wrapped) would print as 360.00.
    return wrapped >= 359.995f ? 0.0f : wrapped;
}
}  // namespace

void GyroDebug::Init() {
    Events::EventSystem::RegisterEventListener(kToggleEvent, Events::Listener::Of(&GyroDebug::Toggle));
}

void GyroDebug::Toggle() {
    if (auto* shown = debugObject.Get()) {
        Engine::Object::Destroy(shown);
        // Cleared at once, so the next toggle creates a new object no matter when the destruction
        // takes effect.
        debugObject = {};
        return;
    }
    auto* object = Engine::GameObject::Create(kObjectName);
    object->AddComponent<GyroDebug>();
    debugObject = object;
}

std::string GyroDebug::Text() {
    Engine::Vector3 euler = Engine::InputManager::Current().gyroscope().attitude().eulerAngles();
    gyroInfoString = "Gyro: " + DebugLabel::FormatVector(
                                    {WrapDegrees(euler.x), WrapDegrees(euler.y), WrapDegrees(euler.z)});
    return gyroInfoString;
}

void GyroDebug::OnEnable() {
    label_ = std::make_unique<DebugLabel>(&GyroDebug::Text);
}

void GyroDebug::OnDisable() {
    label_.reset();
}

}  // namespace Keltra::Debugging
