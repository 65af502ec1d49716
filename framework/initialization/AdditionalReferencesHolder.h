#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "framework/initialization/AdditionalReferencesSettings.h"

namespace Keltra::Initialization {

// Holds the initialization scene's additional references. The last holder created wins, and it is set before
// any scene start runs, so start-up hooks can read it.
class AdditionalReferencesHolder : public Engine::Behaviour {
public:
    AdditionalReferencesSettings additionalReferencesSettings;

    static void Reflect(Engine::Reflector<AdditionalReferencesHolder>& r) {
        r.Field("additionalReferencesSettings", &AdditionalReferencesHolder::additionalReferencesSettings);
    }
    const char* TypeName() const override { return "AdditionalReferencesHolder"; }
    void Awake() override;

    static AdditionalReferencesHolder* instance();
    // Empty while no holder is alive.
    static const std::vector<Engine::AssetRef>& GetAdditionalReferences();
};

}  // namespace Keltra::Initialization
