/*
 * Swings a shader offset between two limits and hands it to the renderer with the tint on each
 * frame. Start sets the lower limit, and Update moves the value and picks the next direction.
 */
#include "world/props/ObjectiveCircle.h"

#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(ObjectiveCircle, "ObjectiveCircle");

int ObjectiveCircle::EffectOffsetId() {
    static const int id = Engine::MaterialPropertyBlock::PropertyToID("EffectOffset_Param");
    return id;
}

void ObjectiveCircle::Start() {
    propertyBlock_.Clear();
    currentValue_ = minValue;
}

void ObjectiveCircle::Update() {
    Engine::MeshRenderer* target = renderer.Get();
    if (!target) return;
    propertyBlock_.SetColor(Engine::MaterialPropertyBlock::ColorId(), targetColor);
    currentValue_ += (goingUp_ ? speed : -speed) * Engine::Time::deltaTime();
    propertyBlock_.SetFloat(EffectOffsetId(), currentValue_);
    // The turn comes after the value is stored, so it can pass a limit by one step: 0.3 may reach
    // 0.302 at speed 0.1 and 0.02 s.
    if (currentValue_ >= maxValue)
        goingUp_ = false;
    else if (currentValue_ <= minValue)
        goingUp_ = true;
    target->SetPropertyBlock(propertyBlock_);
}

}  // namespace Keltra::Props
