#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Color.h"

namespace Keltra::Looks {

// Dresses a car template's boxes: paints "Body/BodyMesh" and "Cabin/CabinMesh" a seeded colour (or taxi
// yellow with a roof sign), narrows the cabin, adds tail lights, a grille, a rear bumper and a rear
// window, and turns every "WheelMeshes" box (the renderers the wheel controllers move to each wheel's pose)
// into a tyre carrying a rim and a spoke bar, so the wheels steer and spin. Drawn parts only: no collider.
class CarLook : public Engine::Behaviour {
public:
    // "Seeded" for a colour of the street palette, "Taxi" for the yellow cab.
    std::string paint = "Seeded";
    // 0 takes the next of a shared sequence.
    int seed = 0;

    const char* TypeName() const override { return "CarLook"; }
    static void Reflect(Engine::Reflector<CarLook>& r);
    void Awake() override;

    Engine::Color paintColor() const { return paintColor_; }
    // The colour a seed paints a street car.
    static Engine::Color PaintForSeed(int seed);
    static void ResetForTesting();

private:
    Engine::Color paintColor_;
};

}  // namespace Keltra::Looks
