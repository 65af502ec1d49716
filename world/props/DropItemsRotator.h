#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"

namespace Keltra::Props {

// Makes a pickup easy to spot: it spins about its own vertical by `rotationSpeed` degrees every physics step
// and bobs by `amplitude` about the height it was created at, in real time.
class DropItemsRotator : public Engine::Behaviour {
public:
    float rotationSpeed = 0.0f;
    float verticalSpeed = 0.0f;
    float amplitude = 0.0f;

    const char* TypeName() const override { return "DropItemsRotator"; }
    static void Reflect(Engine::Reflector<DropItemsRotator>& r) {
        r.Field("rotationSpeed", &DropItemsRotator::rotationSpeed)
            .Field("verticalSpeed", &DropItemsRotator::verticalSpeed)
            .Field("amplitude", &DropItemsRotator::amplitude);
    }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    Engine::Vector3 spawnPosition() const { return spawnPosition_; }
    Engine::Vector3 pickablePosition() const { return pickablePosition_; }

private:
    Engine::Vector3 spawnPosition_;
    Engine::Vector3 pickablePosition_;
};

}  // namespace Keltra::Props
