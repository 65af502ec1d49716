#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Color.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"

namespace Keltra::Props {

// The pulsing ring that marks a mission target on the ground: its shader offset runs from `minValue` up to
// `maxValue` and back at `speed` per second, tinted `targetColor`, through its renderer's property block.
class ObjectiveCircle : public Engine::Behaviour {
public:
    Engine::Handle<Engine::MeshRenderer> renderer;
    float minValue = 0.0f;
    float maxValue = 0.3f;
    float speed = 0.1f;
    Engine::Color targetColor = Engine::Color::white();

    static int EffectOffsetId();

    const char* TypeName() const override { return "ObjectiveCircle"; }
    static void Reflect(Engine::Reflector<ObjectiveCircle>& r) {
        r.Field("renderer", &ObjectiveCircle::renderer)
            .Field("minValue", &ObjectiveCircle::minValue)
            .Field("maxValue", &ObjectiveCircle::maxValue)
            .Field("speed", &ObjectiveCircle::speed)
            .Field("targetColor", &ObjectiveCircle::targetColor);
    }

    void Start() override;
    void Update() override;

    float currentValue() const { return currentValue_; }
    bool goingUp() const { return goingUp_; }

private:
    Engine::MaterialPropertyBlock propertyBlock_;
    bool goingUp_ = true;
    float currentValue_ = 0.0f;
};

}  // namespace Keltra::Props
