#pragma once
#include "engine/canvas/Image.h"
#include "engine/canvas/Sprite.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"
#include "gameflow/input/TouchInputArea.h"

namespace Keltra::Input {

// The floating joystick: the ring jumps to where the finger lands, the knob follows the finger up to
// `maxKnobRange` screen units away, and the deflection becomes the input system's widget movement axis (zero
// inside the dead zone). On release, and when it is destroyed, the movement stops at once; the ring drifts
// home.
class TouchStickInput : public TouchInputArea {
public:
    float maxKnobRange = 65.0f;
    // Below this sum of absolute axis values the output is zero.
    float deadZone = 0.1f;
    float returnSpeed = 1.5f;
    Engine::Handle<Engine::Transform> knob;
    Engine::Handle<Engine::Transform> ring;
    Engine::Handle<Engine::Image> knobImageRef;
    Engine::Handle<Engine::Image> ringImageRef;
    Engine::SpritePtr defaultKnobSprite;
    Engine::SpritePtr activeKnobSprite;
    Engine::SpritePtr defaultRingSprite;
    Engine::SpritePtr activeRingSprite;
    // Where the ring rests: its position at start.
    Engine::Vector3 defaultReturnPosition;
    // The last computed deflection.
    Engine::Vector2 inputAxis;

    // The ring drifts home until it is this close.
    static constexpr float kHomeTolerance = 0.2f;

    const char* TypeName() const override { return "TouchStickInput"; }
    static void Reflect(Engine::Reflector<TouchStickInput>& r);

    void Start() override;
    void Update() override;

protected:
    void OnInputStart() override;
    void OnInputEnd() override;

private:
    void ShowSprites(bool active);
    Engine::Routine ReturnRingRoutine();

    Engine::RoutineId returnRoutine_ = 0;
};

}  // namespace Keltra::Input
