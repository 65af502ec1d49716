#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Ray.h"
#include "framework/events/EventArgs.h"

namespace Keltra::Input {

// Turns a short tap on the 3D view into "ClickOnScreen" with the object under the finger: a pointer that goes
// down and comes up again within `clickTime` seconds of game time, while no UI button is held, picks along
// the current camera's ray through the lift position (a sphere of radius 0.2, no distance limit). It hears
// the pointer through "CommonInputPointerDown"/"CommonInputPointerUp" and the UI buttons through
// "PointerDownOnUIButton"/"PointerUpOnUIButton", from creation to destruction.
class ClickHandler : public Engine::Behaviour {
public:
    static constexpr float kPickRadius = 0.2f;

    float clickTime = 0.3f;
    bool pointerDownOnUIButton = false;
    bool clickBegun = false;
    float startClickTime = 0.0f;
    Engine::Ray lastRay;
    Engine::RaycastHit lastHit;

    const char* TypeName() const override { return "ClickHandler"; }
    static void Reflect(Engine::Reflector<ClickHandler>& r);

    void Awake() override;
    void OnDestroy() override;

private:
    void RegisterListeners(bool add);
    void OnPointerDownOnUIButton();
    void OnPointerUpOnUIButton();
    void OnCommonInputPointerDown();
    void OnCommonInputPointerUp(const Events::EventArgs<>* args);
    void Pick(Engine::Vector2 screenPosition);
};

}  // namespace Keltra::Input
