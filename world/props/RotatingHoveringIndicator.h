#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"

namespace Keltra::Props {

// A marker above something the player can use: it floats at twice its placed height (placed height plus its
// absolute value), bobbing by `hoverMovementAmount`, and turns about the vertical.
class RotatingHoveringIndicator : public Engine::Behaviour {
public:
    float rotationSpeed = 40.0f;  // degrees per second
    float hoverMovementAmount = 0.3f;
    float hoverMovementSpeed = 1.0f;

    const char* TypeName() const override { return "RotatingHoveringIndicator"; }
    static void Reflect(Engine::Reflector<RotatingHoveringIndicator>& r) {
        r.Field("rotationSpeed", &RotatingHoveringIndicator::rotationSpeed)
            .Field("hoverMovementAmount", &RotatingHoveringIndicator::hoverMovementAmount)
            .Field("hoverMovementSpeed", &RotatingHoveringIndicator::hoverMovementSpeed);
    }

    void Start() override;
    void Update() override;

    Engine::Vector3 startingPosition() const { return startingPosition_; }

private:
    Engine::Vector3 startingPosition_;
};

}  // namespace Keltra::Props
