#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Props {

// A trigger volume that ends whatever falls into it: units die (instigator and source "Other", so neither
// the drop table nor the police count them) and loose props are removed.
class KillZone : public Engine::Behaviour {
public:
    static constexpr const char* kInstigator = "Other";
    static constexpr const char* kSource = "Other";

    const char* TypeName() const override { return "KillZone"; }
    static void Reflect(Engine::Reflector<KillZone>&) {}

    void OnTriggerEnter(Engine::Collider* other) override;
};

}  // namespace Keltra::Props
