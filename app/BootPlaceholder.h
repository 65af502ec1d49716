#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Tolvaran {

// Stands in for a boot scene whose module has not been built yet: it says so and, when `nextBuildIndex` is
// set, loads that scene so the boot chain goes on.
class BootPlaceholder : public Engine::Behaviour {
public:
    int nextBuildIndex = -1;

    static void Reflect(Engine::Reflector<BootPlaceholder>& r) {
        r.Field("nextBuildIndex", &BootPlaceholder::nextBuildIndex);
    }
    const char* TypeName() const override { return "BootPlaceholder"; }
    void Start() override;
};

}  // namespace Tolvaran
